// The file operations the metrics file needs from the system, realised for POSIX and for Win32.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

namespace galemetr::platform_metrics {

enum class ReplaceResult {
  Replaced,
  NameTaken,  // something has the new file's name; nothing was written
  HeldOpen,   // a reader holds the file open without delete sharing (Win32), so it cannot be replaced now
  Failed,     // `error` says why
};

// Puts new bytes in place of a file in one step, through a new file of another name beside it. Made once per
// file, so that a replace allocates nothing.
class FileReplacer {
 public:
  FileReplacer(const std::filesystem::path& file, const std::filesystem::path& newFile);
  ~FileReplacer();
  FileReplacer(const FileReplacer&) = delete;
  FileReplacer& operator=(const FileReplacer&) = delete;

  // Writes `bytes` as the new file, created only where nothing has its name (so never through a link), then
  // moves it over the file in one try that never waits (a reader's handle that refuses the move, on Win32,
  // gives HeldOpen; the caller tries again when it will). On anything but Replaced the new file is gone (or was
  // never made) and the file is as it was.
  ReplaceResult Replace(std::string_view bytes, std::error_code& error);

 private:
  ReplaceResult MoveOver(void* handle, std::error_code& error);

  struct Names;
  std::unique_ptr<Names> names_;
};

}  // namespace galemetr::platform_metrics
