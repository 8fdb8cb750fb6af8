// The metrics file's system operations on Win32: a new file never made through a link, moved over the old one
// through its own handle in one step.
// The core is not built with the Win32 front end's definitions; this file needs them.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstring>
#include <vector>

#include "metrics/metrics_file_platform.h"
#include "settings/whole_write.h"

namespace galemetr::platform_metrics {
namespace {

namespace fs = std::filesystem;

constexpr DWORD kRetryPauseMs = 5;

std::error_code ErrorOf(DWORD code) { return std::error_code(static_cast<int>(code), std::system_category()); }

// CREATE_NEW refuses a name that is taken and the reparse-point flag keeps a link from being followed; no
// sharing: no one opens the file while it is being written. DELETE lets the handle itself rename the file.
HANDLE CreateNew(const fs::path& file) {
  return CreateFileW(file.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// A reader that opened the old file without delete sharing keeps it from being replaced until it closes it.
bool IsHeldOpen(DWORD code) { return code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION; }

}  // namespace

// The rename's record names the file; it is made once, as the handle's rename needs it whole in one block.
struct FileReplacer::Names {
  fs::path file;
  fs::path newFile;
  std::vector<unsigned char> rename;
};

FileReplacer::FileReplacer(const fs::path& file, const fs::path& newFile) : names_(std::make_unique<Names>()) {
  names_->file = file;
  names_->newFile = newFile;
  const std::wstring& target = file.native();
  const std::size_t nameBytes = target.size() * sizeof(wchar_t);
  names_->rename.assign(sizeof(FILE_RENAME_INFO) + nameBytes, 0);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(names_->rename.data());
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(nameBytes);
  std::memcpy(info->FileName, target.data(), nameBytes);
}

FileReplacer::~FileReplacer() = default;

bool FileReplacer::Replace(std::string_view bytes, int attempts, std::error_code& error) {
  HANDLE handle = CreateNew(names_->newFile);
  // Something has the name (left by a crash, or planted): DeleteFileW removes a link itself, not its target.
  if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) {
    if (!DeleteFileW(names_->newFile.c_str())) {
      error = ErrorOf(GetLastError());
      return false;
    }
    handle = CreateNew(names_->newFile);
  }
  if (handle == INVALID_HANDLE_VALUE) {
    error = ErrorOf(GetLastError());
    return false;
  }
  bool moved = false;
  if (!platform_files::WriteAll(handle, bytes)) {
    error = ErrorOf(GetLastError());
  } else {
    for (int attempt = 1;; ++attempt) {
      moved = SetFileInformationByHandle(handle, FileRenameInfo, names_->rename.data(),
                                         static_cast<DWORD>(names_->rename.size()));
      if (moved) break;
      const DWORD code = GetLastError();
      error = ErrorOf(code);
      if (!IsHeldOpen(code) || attempt >= attempts) break;
      Sleep(kRetryPauseMs);
    }
  }
  if (!moved) {
    // Marked for deletion, the new file goes with its handle.
    FILE_DISPOSITION_INFO dispose{TRUE};
    SetFileInformationByHandle(handle, FileDispositionInfo, &dispose, sizeof dispose);
  }
  CloseHandle(handle);
  if (!moved) DeleteFileW(names_->newFile.c_str());
  return moved;
}

void FileReplacer::RemoveBoth() {
  DeleteFileW(names_->newFile.c_str());
  DeleteFileW(names_->file.c_str());
}

}  // namespace galemetr::platform_metrics
