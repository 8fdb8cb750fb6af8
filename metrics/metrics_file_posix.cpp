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

}  // namespace

struct FileReplacer::Names {
  fs::path file;
  fs::path newFile;
};

FileReplacer::FileReplacer(const fs::path& file, const fs::path& newFile)
    : names_(std::make_unique<Names>(Names{file, newFile})) {}

FileReplacer::~FileReplacer() = default;

// A rename is never refused for a reader here.
ReplaceResult FileReplacer::Replace(std::string_view bytes, std::error_code& error) {
  const char* newFile = names_->newFile.c_str();
  const int fd = open(newFile, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, kReadableByAll);
  if (fd < 0) {
    if (errno == EEXIST) return ReplaceResult::NameTaken;
    error = LastError();
    return ReplaceResult::Failed;
  }
  errno = 0;  // a write that takes no byte sets none
  if (!platform_files::WriteAll(fd, bytes)) {
    error = errno != 0 ? LastError() : std::make_error_code(std::errc::no_space_on_device);
  }
  if (close(fd) != 0 && !error) error = LastError();
  if (!error && rename(newFile, names_->file.c_str()) != 0) error = LastError();
  // The name was free and the file is ours: nothing else can be at it.
  if (error) unlink(newFile);
  return error ? ReplaceResult::Failed : ReplaceResult::Replaced;
}

}  // namespace galemetr::platform_metrics
