// The metrics file galemetr.prom in its folder: renewed whole in one step, never seen half written, removed at
// the end of the run.
#include "metrics/metrics_file.h"

#include <string>
#include <system_error>

#include "metrics/metrics_file_platform.h"

namespace galemetr {
namespace {

namespace fs = std::filesystem;

std::string Utf8Path(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

MetricsFile::MetricsFile(const fs::path& folder, MetricsMessages& messages)
    : file_(folder / kMetricsFileName), newFile_(folder / kMetricsNewFileName), messages_(messages) {}

MetricsFile::~MetricsFile() {
  platform_metrics::RemoveFile(newFile_);
  platform_metrics::RemoveFile(file_);
}

bool MetricsFile::Publish(std::string_view text) {
  std::error_code error = platform_metrics::WriteNewFile(newFile_, text);
  if (!error) {
    for (int attempt = 1;; ++attempt) {
      const platform_metrics::MoveResult moved = platform_metrics::MoveOver(newFile_, file_, error);
      if (moved == platform_metrics::MoveResult::Moved) {
        failing_ = false;
        return true;
      }
      if (moved == platform_metrics::MoveResult::Failed || attempt == kReplaceAttempts) break;
      platform_metrics::PauseBeforeRetry();
    }
    platform_metrics::RemoveFile(newFile_);
  }
  if (!failing_) {
    failing_ = true;
    messages_.Say("cannot write the metrics file " + Utf8Path(file_) + " (" + error.message() +
                  "); trying again at every sample");
  }
  return false;
}

}  // namespace galemetr
