// Whole-file reads and the write-beside-then-rename save, on the C run-time's low-level file calls.
#include "settings/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace galemetr {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
using FileMode = int;
constexpr FileMode kNewFileMode = _S_IREAD | _S_IWRITE;

int OpenForReading(const fs::path& file) { return _wopen(file.c_str(), _O_RDONLY | _O_BINARY); }
int OpenForWriting(const fs::path& file, FileMode mode) {
  return _wopen(file.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, mode);
}
long ReadSome(int fd, char* data, std::size_t size) { return _read(fd, data, static_cast<unsigned>(size)); }
long WriteSome(int fd, const char* data, std::size_t size) {
  constexpr std::size_t kMostPerCall = 1u << 30;
  return _write(fd, data, static_cast<unsigned>(size < kMostPerCall ? size : kMostPerCall));
}
bool FlushToDisk(int fd) { return _commit(fd) == 0; }
bool CloseFile(int fd) { return _close(fd) == 0; }
// The attributes of the old file are not carried over on Windows; a new file is a plain writable file.
bool KeepMode(int, FileMode) { return true; }
void FlushFolder(const fs::path&) {}
#else
using FileMode = mode_t;
constexpr FileMode kNewFileMode = 0666;  // less the umask, as for any new file

int OpenForReading(const fs::path& file) { return open(file.c_str(), O_RDONLY | O_CLOEXEC); }
int OpenForWriting(const fs::path& file, FileMode mode) {
  return open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
}
long ReadSome(int fd, char* data, std::size_t size) { return read(fd, data, size); }
long WriteSome(int fd, const char* data, std::size_t size) { return write(fd, data, size); }
bool FlushToDisk(int fd) { return fsync(fd) == 0; }
bool CloseFile(int fd) { return close(fd) == 0; }
// Sets the old file's permissions, which the umask may have narrowed at creation.
bool KeepMode(int fd, FileMode mode) { return fchmod(fd, mode) == 0; }
// Makes the rename itself durable; a folder that cannot be flushed changes nothing about the result.
void FlushFolder(const fs::path& folder) {
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}
#endif

// Reads to the end; a read error (a folder in the file's place among them) makes the whole read fail.
bool ReadAll(int fd, std::string& bytes) {
  char chunk[64 * 1024];
  for (;;) {
    const long got = ReadSome(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const long written = WriteSome(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// The old file's permission bits, for the file that replaces it.
FileMode ModeOf(const fs::file_status& old) {
#ifdef _WIN32
  (void)old;
  return kNewFileMode;
#else
  return static_cast<FileMode>(old.permissions() & fs::perms::all);
#endif
}

// Writes, flushes and closes the new file, with the old file's permissions when there is one. On failure it is
// closed, and removing it is the caller's job.
bool WriteNewFile(const fs::path& file, std::string_view bytes, const fs::file_status& old, bool& created) {
  const bool replacing = fs::exists(old);
  const FileMode mode = replacing ? ModeOf(old) : kNewFileMode;
  const int fd = OpenForWriting(file, mode);
  created = fd >= 0;
  if (!created) return false;
  const bool written = (!replacing || KeepMode(fd, mode)) && WriteAll(fd, bytes) && FlushToDisk(fd);
  const bool closed = CloseFile(fd);
  return written && closed;
}

bool IsReadOnly(const fs::file_status& status) {
  return fs::exists(status) && (status.permissions() & fs::perms::owner_write) == fs::perms::none;
}

}  // namespace

std::optional<std::string> ReadWholeFile(const fs::path& file) {
  const int fd = OpenForReading(file);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> bytes;
  try {
    bytes.emplace();
    if (!ReadAll(fd, *bytes)) bytes.reset();
  } catch (...) {
    bytes.reset();  // too large to hold: as unreadable
  }
  CloseFile(fd);
  return bytes;
}

bool WriteFileAtomically(const fs::path& file, std::string_view bytes) {
  try {
    std::error_code error;
    const fs::file_status old = fs::status(file, error);
    if (error && old.type() != fs::file_type::not_found) return false;
    if (IsReadOnly(old)) return false;
    const fs::path folder = file.parent_path();
    if (!folder.empty()) fs::create_directories(folder, error);

    fs::path temporary = file;
    temporary += ".new";
    bool created = false;
    if (!WriteNewFile(temporary, bytes, old, created)) {
      if (created) fs::remove(temporary, error);
      return false;
    }
    fs::rename(temporary, file, error);
    if (error) {
      fs::remove(temporary, error);
      return false;
    }
    FlushFolder(folder);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace galemetr
