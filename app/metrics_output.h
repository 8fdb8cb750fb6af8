// The metrics file of the running program: named by the settings at start, renewed after every sample, removed
// at the end of the run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "metrics/exposition_text.h"
#include "metrics/galemetr_metrics.h"
#include "metrics/metrics_file.h"
#include "metrics/metrics_folder.h"
#include "metrics/metrics_writer.h"
#include "sampling/resource_state.h"
#include "sampling/system_probe.h"
#include "settings/monitor_settings.h"

namespace galemetr {

// The program's version as the metrics name it ("1.3").
std::string_view ProgramVersion();
// Seconds since 1970 (UTC), to the millisecond.
double SecondsSince1970();

class MetricsOutput : public MetricsMessages {
 public:
  // The file of this session in `folder`, its series labelled with the session.
  MetricsOutput(const std::filesystem::path& folder, std::uint32_t sessionId);

  // Hands the latest sample's figures to the writer's thread as the whole file, with the GUI objects' figures where the probe has them.
  void AfterSample(const ResourceState& state, const MonitorSettings& settings, SystemProbe& probe);

  // "galemetr: <line>" on standard error.
  void Say(std::string_view line) override;

 private:
  ExpositionText text_{kMetricsTextCapacity};
  MetricsFile file_;
  MetricsWriter writer_{file_, kMetricsTextCapacity};  // after the file: stopped before the file is removed
};

// Made when the settings file names a metrics folder; a value that is refused is said on standard error and
// leaves `output` empty.
void StartMetricsOutput(const MetricsFolderChoice& choice, std::optional<MetricsOutput>& output);

}  // namespace galemetr
