// galemetr.exe --check: sample, print one line (or the metrics text, or the processes' rows), exit with the status.
#include "app/check_command.h"

#include <windows.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/metrics_output.h"
#include "framework/standard_output.h"
#include "metrics/exposition_text.h"
#include "metrics/galemetr_metrics.h"
#include "metrics/gui_object_figures.h"
#include "metrics/plugin_check.h"
#include "metrics/process_table.h"
#include "sampling/fake_probe.h"
#include "sampling/headless_monitor.h"
#include "sampling/host_probe_win.h"
#include "sampling/scenario_file.h"
#include "settings/monitor_settings.h"
#include "settings/settings_path.h"

namespace galemetr {
namespace {

// The exit status comes from the check alone, whatever text is printed, so metrics text or a
// process table still ends the program with the plugin's status.
int Finish(const PluginCheck& check, std::string_view printed) {
  WriteStandardOutput(printed);
  return static_cast<int>(check.Status);
}

int Print(const PluginCheck& check) { return Finish(check, check.Line + "\n"); }

std::string PrometheusText(HeadlessMonitor& monitor, const MonitorSettings& settings) {
  ExpositionText text(kMetricsTextCapacity);
  const MetricsFigures figures{monitor.State(), settings, ProgramVersion(), SecondsSince1970(),
                               GuiObjectFiguresOf(monitor.State(), monitor.Probe())};
  WriteMetrics(figures, text);
  return std::string(text.Text());
}

int CheckOn(SystemProbe& probe, const CommandLine& options) {
  MonitorSettings settings;
  ReadSettings(settings, SettingsFilePath());
  HeadlessMonitor monitor(probe, settings);
  monitor.Start();
  monitor.WatchFor(std::chrono::seconds(options.WatchSeconds));
  // The verdict is taken once, after the watch has ended and before the format is chosen, so all
  // three formats return the same status for the same samples.
  const PluginCheck check = CheckLatestSample(monitor.State(), settings, probe);
  switch (options.Format) {
    case CheckFormat::Plugin: return Print(check);
    case CheckFormat::Prometheus: return Finish(check, PrometheusText(monitor, settings));
    case CheckFormat::Table: return Finish(check, ProcessTableText(probe.GuiObjectOutlooks()));
  }
  // Reached only if Format holds a value outside the three cases; the plugin line is the fallback.
  return Print(check);
}

}  // namespace

std::optional<std::filesystem::path> ScenarioFileFromEnvironment() {
  // Asked with no buffer, the call returns the size including the terminating null: 0 when unset,
  // 1 when empty, 6 for "a.txt".
  const DWORD size = GetEnvironmentVariableW(L"GALEMETR_PROBE", nullptr, 0);
  if (size <= 1) return std::nullopt;
  std::wstring value(size, L'\0');
  // On success this call returns the length without the null (5 for "a.txt"), so the resize drops
  // the terminator that would otherwise end up inside the path.
  const DWORD length = GetEnvironmentVariableW(L"GALEMETR_PROBE", value.data(), size);
  value.resize(length);
  return std::filesystem::path(value);
}

int RunCheck(const CommandLine& options) {
  if (!options.Error.empty()) return Print(UnknownCheck(options.Error));
  if (const auto scenarioFile = ScenarioFileFromEnvironment()) {
    ScenarioResult scenario = LoadScenarioFile(*scenarioFile);
    // A scenario that fails to load ends the run here rather than falling through to the host,
    // whose figures would then pass for the described machine's.
    if (!scenario.machine) return Print(UnknownCheck("the scenario file cannot be used: " + scenario.error.Describe()));
    FakeProbe probe(std::move(*scenario.machine));
    return CheckOn(probe, options);
  }
  HostProbe probe;
  return CheckOn(probe, options);
}

}  // namespace galemetr
