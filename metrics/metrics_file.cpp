// The metrics file galemetr.prom in its folder: renewed whole in one step, never seen half written, removed at
// the end of the run.
#include "metrics/metrics_file.h"

#include <string>
#include <system_error>

namespace galemetr {
namespace {

namespace fs = std::filesystem;

std::string Utf8Path(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

MetricsFile::MetricsFile(const fs::path& folder, MetricsMessages& messages)
    : file_(folder / kMetricsFileName), replacer_(file_, folder / kMetricsNewFileName), messages_(messages) {}

MetricsFile::~MetricsFile() { replacer_.RemoveBoth(); }

bool MetricsFile::Publish(std::string_view text) {
  std::error_code error;
  if (replacer_.Replace(text, kReplaceAttempts, error)) {
    failing_ = false;
    return true;
  }
  if (!failing_) {
    failing_ = true;
    messages_.Say("cannot write the metrics file " + Utf8Path(file_) + " (" + error.message() +
                  "); trying again at every sample");
  }
  return false;
}

}  // namespace galemetr
