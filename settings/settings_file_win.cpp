// The settings file's system operations on Win32: exclusive creation that never follows a link, one-step replace.
// The core is not built with the Win32 front end's definitions; this file needs them.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <string>

#include "settings/settings_file_platform.h"

namespace galemetr::platform_files {
namespace {

namespace fs = std::filesystem;

constexpr std::wstring_view kExtendedPrefix = L"\\\\?\\";
constexpr std::size_t kLongestExtendedPath = 32767;
constexpr std::size_t kLongestName = 255;
// Attributes the replaced file had that its successor should have too; read-only files are never replaced.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

class ScopedHandle {
 public:
  explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
  ~ScopedHandle() { Close(); }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  bool Close() {
    const bool closed = !valid() || CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE handle_;
};

bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// A plain file on a disk, not a device or pipe that took the name, nor a link or folder.
bool IsPlainDiskFile(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION information{};
  return GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &information) &&
         (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

DWORD AttributesKeptFrom(const fs::path& model) {
  const DWORD attributes = GetFileAttributesW(model.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return FILE_ATTRIBUTE_NORMAL;
  const DWORD kept = attributes & kKeptAttributes;
  return kept ? kept : FILE_ATTRIBUTE_NORMAL;
}

}  // namespace

std::optional<std::string> ReadAtMost(const fs::path& file, std::size_t most) {
  // Shared for deleting too, so that another copy's save can replace the file while we read it.
  ScopedHandle handle(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.valid()) return std::nullopt;
  std::optional<std::string> bytes(std::in_place);
  char chunk[64 * 1024];
  while (bytes->size() < most) {
    const DWORD wanted = static_cast<DWORD>(std::min(sizeof chunk, most - bytes->size()));
    DWORD got = 0;
    if (!ReadFile(handle.get(), chunk, wanted, &got, nullptr)) return std::nullopt;
    if (got == 0) break;
    bytes->append(chunk, got);
  }
  return bytes;
}

std::optional<fs::path> SaveTarget(const fs::path& file) {
  const DWORD attributes = GetFileAttributesW(file.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return file;
  ScopedHandle handle(CreateFileW(file.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle.valid()) return std::nullopt;
  std::wstring target(kLongestExtendedPath + 1, L'\0');
  const DWORD length = GetFinalPathNameByHandleW(handle.get(), target.data(), static_cast<DWORD>(target.size()),
                                                 FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length == 0 || length >= target.size()) return std::nullopt;
  target.resize(length);
  return fs::path(target);
}

NewFileResult WriteNewFile(const fs::path& file, std::string_view bytes, const fs::path& model) {
  // CREATE_NEW refuses any name that is taken; the reparse-point flag keeps a link from being followed.
  // No sharing: no one else opens, replaces or removes the file while it is being written.
  ScopedHandle handle(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  AttributesKeptFrom(model) | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!handle.valid()) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? NewFileResult::NameTaken
                                                                       : NewFileResult::Failed;
  }
  const bool written = IsPlainDiskFile(handle.get()) && WriteAll(handle.get(), bytes) &&
                       FlushFileBuffers(handle.get());
  const bool closed = handle.Close();
  if (written && closed) return NewFileResult::Written;
  DeleteFileW(file.c_str());
  return NewFileResult::Failed;
}

bool MoveIntoPlace(const fs::path& from, const fs::path& to) {
  return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

bool IsPlainFile(const fs::path& file) {
  const DWORD attributes = GetFileAttributesW(file.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) == 0;
}

// Without the extended prefix the file functions take MAX_PATH characters, the terminating NUL included (the
// program does not declare itself aware of long paths); with it, 32,767.
bool PathFits(const fs::path& file) {
  std::error_code error;
  const fs::path whole = fs::absolute(file, error);
  if (error) return false;
  const std::wstring& text = whole.native();
  const std::size_t longest = text.starts_with(kExtendedPrefix) ? kLongestExtendedPath : MAX_PATH - 1;
  if (text.size() > longest) return false;
  for (const fs::path& name : whole) {
    if (name.native().size() > kLongestName) return false;
  }
  return true;
}

std::uint32_t ThisProcessId() { return GetCurrentProcessId(); }

}  // namespace galemetr::platform_files
