// The monitor without a window: the main window's start-up and its samples on a probe.
#include "sampling/headless_monitor.h"

#include <thread>

#include "sampling/probe_procedures.h"

namespace galemetr {

HeadlessMonitor::HeadlessMonitor(SystemProbe& probe, const MonitorSettings& settings)
    : probe_(probe),
      settings_(settings),
      cycle_{state_, settings_, history_, probe_, view_, entry_, openHistoryWindow_} {}

void HeadlessMonitor::Start() {
  // DiscoverMemorySizes reads IsWin31, so the version test has to come before any discovery.
  DetectWindowsVersion(state_, probe_);
  state_.FreeMemoryKB = ReadFreeMemoryKB(probe_);
  // Copied before IdleAction runs, so that StartFreeMemoryKB() keeps this figure whatever later
  // samples write to the state.
  startFreeMemoryKB_ = state_.FreeMemoryKB;
  state_.DiscoveryPending = 1;
  state_.ForceSample = 1;
  IdleAction(cycle_);
}

void HeadlessMonitor::TakeSampleNow() { TakeSample(cycle_); }

void HeadlessMonitor::WatchFor(std::chrono::milliseconds watch) {
  const auto deadline = std::chrono::steady_clock::now() + watch;
  for (;;) {
    const auto wait = std::chrono::milliseconds(MillisecondsUntilNextDue(cycle_));
    // Tested before sleeping: with a watch of 2500 ms and waits of 1000 ms it samples at about
    // 1000 and 2000, then returns without sleeping out the rest.
    if (std::chrono::steady_clock::now() + wait > deadline) return;
    std::this_thread::sleep_for(wait);
    IdleAction(cycle_);
  }
}

}  // namespace galemetr
