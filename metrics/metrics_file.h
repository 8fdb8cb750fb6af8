// The metrics file galemetr.prom in its folder: renewed whole in one step, never seen half written, removed at
// the end of the run.
#pragma once

#include <filesystem>
#include <string_view>

#include "metrics/metrics_file_platform.h"

namespace galemetr {

inline constexpr std::string_view kMetricsFileName = "galemetr.prom";
// The new text is written under this name first: a collector reads only names ending in .prom.
inline constexpr std::string_view kMetricsNewFileName = "galemetr.prom.new";
// How often a replace that a reader's open handle refuses is tried, a few milliseconds apart, before the
// sample's file is given up; the old file stays whole in place then.
inline constexpr int kReplaceAttempts = 40;

// Where the file's failures are said: one line each, for standard error.
class MetricsMessages {
 public:
  virtual ~MetricsMessages() = default;
  virtual void Say(std::string_view line) = 0;
};

class MetricsFile {
 public:
  MetricsFile(const std::filesystem::path& folder, MetricsMessages& messages);
  // Removes the file and any new file of ours: figures that are no longer renewed must not stay.
  ~MetricsFile();
  MetricsFile(const MetricsFile&) = delete;
  MetricsFile& operator=(const MetricsFile&) = delete;

  // Puts `text` in place as the whole file; false when it could not. The first failure is said, later ones are
  // not until a write has succeeded again. Allocates nothing unless it fails.
  bool Publish(std::string_view text);

  const std::filesystem::path& Path() const { return file_; }

 private:
  std::filesystem::path file_;
  platform_metrics::FileReplacer replacer_;
  MetricsMessages& messages_;
  bool failing_ = false;
};

}  // namespace galemetr
