// The cost a recording adds to a sample: a described machine of today with 300 processes, 30 of which change at
// every step, sampled alone and sampled with the recorder writing each step into memory.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "sampling/fake_probe.h"
#include "sampling/headless_monitor.h"
#include "sampling/scenario_file.h"
#include "sampling/scenario_recorder.h"

namespace galemetr {
namespace {

// Append reports success every time and keeps only a byte total, so the recorded run pays for
// forming the text but not for storing it.
class CountingSink final : public RecordingSink {
 public:
  bool Append(std::string_view text) override {
    bytes += text.size();
    benchmark::DoNotOptimize(text.data());
    return true;
  }
  std::size_t bytes = 0;
};

// The first timeline line gives all 300 processes their counts; the 899 after it name only what
// changes.
FakeMachine ThreeHundredProcesses() {
  std::string text = "[host]\nphysical memory = 16G\npage file = 4G\n";
  for (int index = 0; index < 300; ++index) {
    text += "[process]\nname = q" + std::to_string(index) + "\nimage = app" + std::to_string(index) + ".exe\nid = " +
            std::to_string(1000 + 4 * index) + "\n";
  }
  text += "[timeline]\nfree=8G gdi=30000 user=20000";
  for (int index = 0; index < 300; ++index) text += " q" + std::to_string(index) + "=50/20";
  text += "\n";
  for (int step = 1; step < 900; ++step) {
    text += "free=" + std::to_string(8000 + step % 50) + "M gdi=" + std::to_string(30000 + step);
    // Step 13 starts at q3 and goes on to q13, q23 up to q293: 30 processes, each now at 63 GDI
    // objects. A given process changes once in ten steps.
    for (int index = step % 10; index < 300; index += 10) {
      text += " q" + std::to_string(index) + "=" + std::to_string(50 + step) + "/20";
    }
    text += "\n";
  }
  ScenarioResult result = ParseScenario(text, "bench.scn");
  FakeMachine machine = std::move(*result.machine);
  // With a fixed clock, time moves only through SetTickCount, so samples do not depend on how fast
  // the loop runs.
  machine.clock = FakeClock::Fixed;
  return machine;
}

void Sample(benchmark::State& benchmarkState, bool recording) {
  MonitorSettings settings;
  settings.TestSeconds = 1;
  FakeProbe probe(ThreeHundredProcesses());
  HeadlessMonitor monitor(probe, settings);
  CountingSink sink;
  ScenarioRecorder recorder(sink);
  monitor.Start();
  std::uint32_t tick = 0;
  for (auto _ : benchmarkState) {
    // 1000 ms matches the TestSeconds of 1 set above.
    probe.SetTickCount(tick += 1000);
    monitor.TakeSampleNow();
    if (recording) recorder.AfterSample(monitor.State(), probe, monitor.StartFreeMemoryKB());
  }
  // Text written only once is spread over all iterations in this mean.
  benchmarkState.counters["bytes_per_sample"] =
      benchmark::Counter(static_cast<double>(sink.bytes) / static_cast<double>(benchmarkState.iterations()));
}

void BM_SampleOfThreeHundredProcesses(benchmark::State& state) { Sample(state, false); }
void BM_SampleOfThreeHundredProcessesRecorded(benchmark::State& state) { Sample(state, true); }
// The count is fixed so that both runs cover the same steps, and 800 samples stay within the 900
// described.
BENCHMARK(BM_SampleOfThreeHundredProcesses)->Iterations(800);
BENCHMARK(BM_SampleOfThreeHundredProcessesRecorded)->Iterations(800);

}  // namespace
}  // namespace galemetr
