// Fuzzes the scenario parser; a machine it accepts then runs its discovery and a few samples through the
// sampling cycle with a window that only counts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "fuzz/fuzz_check.h"
#include "sampling/fake_probe.h"
#include "sampling/probe_procedures.h"
#include "sampling/sampling_cycle.h"
#include "sampling/scenario_file.h"
#include "sampling/scenario_recorder.h"

namespace {

using namespace galemetr;

constexpr int kSamples = 5;
constexpr std::string_view kFileName = "fuzz.scn";

class CountingView final : public MonitorView {
 public:
  int messages = 0;
  void RepaintRect(const Rect16&) override {}
  void SetReadout(ResourceKind, std::int32_t) override {}
  void Beep() override {}
  bool IsMinimised() override { return false; }
  void Raise() override {}
  void ShowErrorMessage(std::string_view, MessageIcon) override { ++messages; }
};

class TextSink final : public RecordingSink {
 public:
  bool Append(std::string_view piece) override {
    text += piece;
    return true;
  }
  std::string text;
};

void RunSamples(FakeMachine machine) {
  machine.clock = FakeClock::Fixed;  // the host's clock would make a run depend on the time it takes
  FakeProbe probe(std::move(machine));
  ResourceState state;
  MonitorSettings settings;
  settings.TestSeconds = 1;
  ResourceHistory history;
  CountingView view;
  GLOBALENTRY entry;
  HistoryRepaintSink* noHistoryWindow = nullptr;
  const SamplingCycle cycle{state, settings, history, probe, view, entry, noHistoryWindow};

  DetectWindowsVersion(state, probe);
  state.DiscoveryPending = 1;
  // A machine of today is recorded as it goes; what the recorder writes, the parser must take.
  TextSink recording;
  ScenarioRecorder recorder(recording);
  int recorded = 0;
  for (int sample = 0; sample < kSamples; ++sample) {
    state.ForceSample = 1;
    IdleAction(cycle);
    probe.SetTickCount(static_cast<std::uint32_t>(1000 * (sample + 1)));
    if (probe.IsModernHost() && recorder.AfterSample(state, probe, 0)) ++recorded;
  }
  if (probe.IsModernHost()) {
    const ScenarioResult replay = ParseScenario(recording.text, "recording.scn");
    FUZZ_CHECK(replay.machine.has_value(), "the recording of an accepted machine is accepted");
    FUZZ_CHECK(recorded == kSamples, "five samples are far from every limit of a recording");
    FUZZ_CHECK(replay.machine->timeline.size() == kSamples + 1, "a recording holds the start and every sample");
  }
  FUZZ_CHECK(view.messages <= 1, "the heap search tells the user once at most");
  FUZZ_CHECK(history.WriteIndex == kSamples, "every forced idle call takes one sample");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ScenarioResult result = ParseScenario(text, kFileName);
  if (!result.machine) {
    FUZZ_CHECK(!result.error.problem.empty(), "a refused file says why");
    FUZZ_CHECK(result.error.Describe().starts_with(kFileName), "the message names the file");
    return 0;
  }
  RunSamples(std::move(*result.machine));
  return 0;
}
