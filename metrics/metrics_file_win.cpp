// The metrics file's system operations on Win32: a new file never made through a link, a one-step replace.
// The core is not built with the Win32 front end's definitions; this file needs them.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>

#include "metrics/metrics_file_platform.h"

namespace galemetr::platform_metrics {
namespace {

namespace fs = std::filesystem;

std::error_code LastError() { return std::error_code(static_cast<int>(GetLastError()), std::system_category()); }

// CREATE_NEW refuses a name that is taken and the reparse-point flag keeps a link from being followed; no sharing:
// no one opens the file while it is being written.
HANDLE CreateNew(const fs::path& file) {
  return CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

}  // namespace

std::error_code WriteNewFile(const fs::path& file, std::string_view bytes) {
  HANDLE handle = CreateNew(file);
  // Something has the name (left by a crash, or planted): DeleteFileW removes a link itself, not its target.
  if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) {
    if (!DeleteFileW(file.c_str())) return LastError();
    handle = CreateNew(file);
  }
  if (handle == INVALID_HANDLE_VALUE) return LastError();
  std::error_code error;
  while (!bytes.empty() && !error) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr) || written == 0) {
      error = LastError();
    } else {
      bytes.remove_prefix(written);
    }
  }
  if (!CloseHandle(handle) && !error) error = LastError();
  if (error) DeleteFileW(file.c_str());
  return error;
}

MoveResult MoveOver(const fs::path& from, const fs::path& to, std::error_code& error) {
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return MoveResult::Moved;
  const DWORD reason = GetLastError();
  error = std::error_code(static_cast<int>(reason), std::system_category());
  // A reader that opened the old file without delete sharing keeps it from being replaced until it closes it.
  return reason == ERROR_ACCESS_DENIED || reason == ERROR_SHARING_VIOLATION ? MoveResult::HeldOpen
                                                                           : MoveResult::Failed;
}

void RemoveFile(const fs::path& file) { DeleteFileW(file.c_str()); }

void PauseBeforeRetry() { Sleep(5); }

}  // namespace galemetr::platform_metrics
