// The metrics file's system operations on POSIX, where the portable core's tests run.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "metrics/metrics_file_platform.h"
#include "settings/whole_write.h"

namespace galemetr::platform_metrics {
namespace {

namespace fs = std::filesystem;

// Readable by the collector that serves it, whichever user it runs as.
constexpr mode_t kReadableByAll = 0644;

std::error_code LastError() { return std::error_code(errno, std::generic_category()); }

int CreateNew(const fs::path& file) {
  return open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kReadableByAll);
}

}  // namespace

struct FileReplacer::Names {
  fs::path file;
  fs::path newFile;
};

FileReplacer::FileReplacer(const fs::path& file, const fs::path& newFile)
    : names_(std::make_unique<Names>(Names{file, newFile})) {}

FileReplacer::~FileReplacer() = default;

// A rename is never refused for a reader here: `attempts` has nothing to wait for.
bool FileReplacer::Replace(std::string_view bytes, int, std::error_code& error) {
  const char* newFile = names_->newFile.c_str();
  int fd = CreateNew(names_->newFile);
  // Something has the name (left by a crash, or planted): unlink removes a link itself, not its target.
  if (fd < 0 && errno == EEXIST) {
    if (unlink(newFile) != 0) {
      error = LastError();
      return false;
    }
    fd = CreateNew(names_->newFile);
  }
  if (fd < 0) {
    error = LastError();
    return false;
  }
  errno = 0;  // a write that takes no byte sets none
  if (!platform_files::WriteAll(fd, bytes)) {
    error = errno != 0 ? LastError() : std::make_error_code(std::errc::no_space_on_device);
  }
  if (close(fd) != 0 && !error) error = LastError();
  if (!error && rename(newFile, names_->file.c_str()) != 0) error = LastError();
  if (error) unlink(newFile);
  return !error;
}

void FileReplacer::RemoveBoth() {
  unlink(names_->newFile.c_str());
  unlink(names_->file.c_str());
}

}  // namespace galemetr::platform_metrics
