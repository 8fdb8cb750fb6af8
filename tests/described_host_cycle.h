// A described machine of today run through the fake probe and the sampling cycle, for the native tests of what
// its samples give: a quiet main window, the scenario's text parsed, and one sample at a chosen tick.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "sampling/fake_probe.h"
#include "sampling/probe_procedures.h"
#include "sampling/sampling_cycle.h"
#include "sampling/scenario_file.h"
#include "tests/scenario_machine.h"

namespace galemetr::test {

class QuietView final : public MonitorView {
 public:
  int beeps = 0;
  void RepaintRect(const Rect16&) override {}
  void SetReadout(ResourceKind, std::int32_t) override {}
  void Beep() override { ++beeps; }
  bool IsMinimised() override { return false; }
  void Raise() override {}
  void ShowErrorMessage(std::string_view, MessageIcon) override {}
};

// The scenario's machine on a clock the test sets.
inline FakeMachine ParsedHost(const std::string& text) { return ParsedMachine(text); }

// Thresholds of 100 % keep the heaps' own alarms out of the way; the beep is on.
struct DescribedHostCycle {
  explicit DescribedHostCycle(FakeMachine machine) : probe(std::move(machine)) {
    settings.TestSeconds = 2;
    settings.GdiHeapAlarm = 100;
    settings.UserHeapAlarm = 100;
    settings.GlobalMemoryAlarm = 0;
    settings.AlarmEnabled = 1;
    DetectWindowsVersion(state, probe);
    state.DiscoveryPending = 1;
  }
  void SampleAt(std::uint32_t tick) {
    probe.SetTickCount(tick);
    state.ForceSample = 1;
    IdleAction(cycle);
  }

  FakeProbe probe;
  ResourceState state;
  MonitorSettings settings;
  ResourceHistory history;
  GLOBALENTRY entry;
  QuietView view;
  HistoryRepaintSink* openHistoryWindow = nullptr;
  SamplingCycle cycle{state, settings, history, probe, view, entry, openHistoryWindow};
};

}  // namespace galemetr::test
