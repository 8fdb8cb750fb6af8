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

// One try: the caller decides when to try again, so that no thread of the window ever waits for a reader.
ReplaceResult FileReplacer::MoveOver(void* handle, std::error_code& error) {
  if (SetFileInformationByHandle(handle, FileRenameInfo, names_->rename.data(),
                                 static_cast<DWORD>(names_->rename.size()))) {
    return ReplaceResult::Replaced;
  }
  const DWORD code = GetLastError();
  error = ErrorOf(code);
  return IsHeldOpen(code) ? ReplaceResult::HeldOpen : ReplaceResult::Failed;
}

ReplaceResult FileReplacer::Replace(std::string_view bytes, std::error_code& error) {
  HANDLE handle = CreateNew(names_->newFile);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) return ReplaceResult::NameTaken;
    error = ErrorOf(code);
    return ReplaceResult::Failed;
  }
  ReplaceResult result = ReplaceResult::Failed;
  if (!platform_files::WriteAll(handle, bytes)) {
    error = ErrorOf(GetLastError());
  } else {
    result = MoveOver(handle, error);
  }
  if (result != ReplaceResult::Replaced) {
    // Marked for deletion through its own handle, the new file goes when the handle closes.
    FILE_DISPOSITION_INFO dispose{TRUE};
    SetFileInformationByHandle(handle, FileDispositionInfo, &dispose, sizeof dispose);
  }
  CloseHandle(handle);
  return result;
}

}  // namespace galemetr::platform_metrics
