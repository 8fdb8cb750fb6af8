// The metrics file's system operations on POSIX, where the portable core's tests run.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "metrics/metrics_file_platform.h"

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

std::error_code WriteNewFile(const fs::path& file, std::string_view bytes) {
  int fd = CreateNew(file);
  // Something has the name (left by a crash, or planted): unlink removes a link itself, not its target.
  if (fd < 0 && errno == EEXIST) {
    if (unlink(file.c_str()) != 0) return LastError();
    fd = CreateNew(file);
  }
  if (fd < 0) return LastError();
  std::error_code error;
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      error = written < 0 ? LastError() : std::make_error_code(std::errc::no_space_on_device);
      break;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  if (close(fd) != 0 && !error) error = LastError();
  if (error) unlink(file.c_str());
  return error;
}

MoveResult MoveOver(const fs::path& from, const fs::path& to, std::error_code& error) {
  if (rename(from.c_str(), to.c_str()) == 0) return MoveResult::Moved;
  error = LastError();
  return MoveResult::Failed;
}

void RemoveFile(const fs::path& file) { unlink(file.c_str()); }

void PauseBeforeRetry() { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }

}  // namespace galemetr::platform_metrics
