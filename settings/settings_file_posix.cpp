// The settings file's system operations on POSIX, where the portable core's tests run.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "settings/settings_file_platform.h"

namespace galemetr::platform_files {
namespace {

namespace fs = std::filesystem;

constexpr mode_t kOwnerOnly = 0600;
constexpr mode_t kPermissionBits = 07777;

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// The model's permission bits, which the umask may have narrowed on the new file.
bool TakeModelsMode(int fd, const fs::path& model) {
  struct stat modelStatus {};
  if (stat(model.c_str(), &modelStatus) != 0) return errno == ENOENT;
  return fchmod(fd, modelStatus.st_mode & kPermissionBits) == 0;
}

// Makes a rename in the folder durable; a folder that cannot be flushed changes nothing about the result.
void FlushFolder(const fs::path& folder) {
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

std::optional<std::string> ReadAtMost(const fs::path& file, std::size_t most) {
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> bytes(std::in_place);
  char chunk[64 * 1024];
  while (bytes->size() < most) {
    const std::size_t wanted = std::min(sizeof chunk, most - bytes->size());
    const ssize_t got = read(fd, chunk, wanted);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      bytes.reset();  // a read error, a folder in the file's place among them
      break;
    }
    if (got == 0) break;
    bytes->append(chunk, static_cast<std::size_t>(got));
  }
  close(fd);
  return bytes;
}

std::optional<fs::path> SaveTarget(const fs::path& file) {
  std::error_code error;
  if (!fs::is_symlink(fs::symlink_status(file, error))) return file;
  fs::path target = fs::canonical(file, error);
  if (error) return std::nullopt;
  return target;
}

NewFileResult WriteNewFile(const fs::path& file, std::string_view bytes, const fs::path& model) {
  // O_EXCL refuses any name that is taken, a link included, even one that leads nowhere.
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kOwnerOnly);
  if (fd < 0) return errno == EEXIST ? NewFileResult::NameTaken : NewFileResult::Failed;
  const bool written = TakeModelsMode(fd, model) && WriteAll(fd, bytes) && fsync(fd) == 0;
  const bool closed = close(fd) == 0;
  if (written && closed) return NewFileResult::Written;
  unlink(file.c_str());
  return NewFileResult::Failed;
}

bool MoveIntoPlace(const fs::path& from, const fs::path& to) {
  if (rename(from.c_str(), to.c_str()) != 0) return false;
  FlushFolder(to.parent_path());
  return true;
}

bool IsPlainFile(const fs::path& file) {
  std::error_code error;
  return fs::is_regular_file(fs::symlink_status(file, error));
}

bool PathFits(const fs::path& file) {
  if (file.native().size() >= PATH_MAX) return false;
  for (const fs::path& name : file) {
    if (name.native().size() > NAME_MAX) return false;
  }
  return true;
}

std::uint32_t ThisProcessId() { return static_cast<std::uint32_t>(getpid()); }

}  // namespace galemetr::platform_files
