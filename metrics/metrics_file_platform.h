// The file operations the metrics file needs from the system, realised for POSIX and for Win32.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

namespace galemetr::platform_metrics {

// Puts new bytes in place of a file in one step, through a new file of another name beside it. Made once per
// file, so that a replace allocates nothing.
class FileReplacer {
 public:
  FileReplacer(const std::filesystem::path& file, const std::filesystem::path& newFile);
  ~FileReplacer();
  FileReplacer(const FileReplacer&) = delete;
  FileReplacer& operator=(const FileReplacer&) = delete;

  // Writes `bytes` as the new file, created only where nothing has its name, so never through a link (what has
  // the name is removed, a link itself and never what it points to, and the creation tried once more), then
  // moves it over the file. A move that the system refuses because a reader holds the file open (Win32,
  // without delete sharing) is tried `attempts` times in all, a few milliseconds apart. On failure the new file
  // is gone and the file is as it was; `error` says why.
  bool Replace(std::string_view bytes, int attempts, std::error_code& error);

  // Removes the file and the new file; a file that is not there is no failure.
  void RemoveBoth();

 private:
  struct Names;
  std::unique_ptr<Names> names_;
};

}  // namespace galemetr::platform_metrics
