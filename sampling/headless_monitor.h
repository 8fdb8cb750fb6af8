// The monitor without a window: the main window's start-up and its samples on a probe, for the check that
// monitoring agents run and for tests that compare runs sample by sample.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "sampling/monitor_view.h"
#include "sampling/resource_history.h"
#include "sampling/resource_state.h"
#include "sampling/sampling_cycle.h"
#include "sampling/system_probe.h"
#include "settings/monitor_settings.h"

namespace galemetr {

// A view with no window: nothing to repaint, never minimised, silent. A message the sampler would show in a
// box (the 3.1 heap search's) is kept, so that a caller can say it.
class SilentView final : public MonitorView {
 public:
  void RepaintRect(const Rect16&) override {}
  void SetReadout(ResourceKind, std::int32_t) override {}
  void Beep() override {}
  bool IsMinimised() override { return false; }
  void Raise() override {}
  void ShowErrorMessage(std::string_view text, MessageIcon) override { LastMessage = text; }
  std::string LastMessage;
};

// Its own state, history and heap-walk record, so that it runs beside the program-wide ones (and a running
// monitor in another process) without touching them.
class HeadlessMonitor {
 public:
  // Both must outlive the monitor; the settings are read, never written.
  HeadlessMonitor(SystemProbe& probe, const MonitorSettings& settings);
  HeadlessMonitor(const HeadlessMonitor&) = delete;
  HeadlessMonitor& operator=(const HeadlessMonitor&) = delete;

  // What making the main window does (the version test and the first free-memory reading), then the
  // discovery and the first sample, as the first idle call of a shown window does.
  void Start();
  // One more sample now, whether or not it is due.
  void TakeSampleNow();
  // Samples at the Test Seconds interval of the settings (at least 1 s on the host) until `watch` has passed
  // since the call, sleeping in between: the last sample is the latest that is due within that time.
  void WatchFor(std::chrono::milliseconds watch);

  const ResourceState& State() const { return state_; }
  // The free memory the start read, before the first sample (the first step of a recording).
  std::int32_t StartFreeMemoryKB() const { return startFreeMemoryKB_; }
  SystemProbe& Probe() { return probe_; }
  const SilentView& View() const { return view_; }

 private:
  SystemProbe& probe_;
  const MonitorSettings& settings_;
  SilentView view_;
  ResourceState state_{};
  std::int32_t startFreeMemoryKB_ = 0;
  ResourceHistory history_{};
  GLOBALENTRY entry_{};
  HistoryRepaintSink* openHistoryWindow_ = nullptr;
  SamplingCycle cycle_;
};

}  // namespace galemetr
