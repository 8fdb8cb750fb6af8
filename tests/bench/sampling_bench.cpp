// The cost of one sample on the 3.0 and the 3.1 path and of an idle call at which nothing is due.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string_view>

#include "sampling/fake_probe.h"
#include "sampling/probe_procedures.h"
#include "sampling/sampling_cycle.h"

namespace galemetr {
namespace {

class IgnoringView final : public MonitorView {
 public:
  void RepaintRect(const Rect16& area) override { benchmark::DoNotOptimize(area); }
  void SetReadout(ResourceKind, std::int32_t amount) override { benchmark::DoNotOptimize(amount); }
  void Beep() override {}
  bool IsMinimised() override { return true; }
  void Raise() override {}
  void ShowErrorMessage(std::string_view, MessageIcon) override {}
};

class IgnoringHistoryWindow final : public HistoryRepaintSink {
 public:
  void RepaintHistoryStrip(const Rect16& area) override { benchmark::DoNotOptimize(area); }
};

FakeBlock UserBlock(Handle16 handle, std::uint32_t size) {
  FakeBlock block;
  block.hBlock = handle;
  block.dwBlockSize = size;
  block.wHeapPresent = 1;
  block.hOwner = kFakeUserModule;
  block.bytes.assign(64, 0);
  return block;
}

// A Windows 3.1 machine whose menu and string heaps the search finds, or Windows 3.0 in enhanced mode.
FakeMachine BenchMachine(bool win31) {
  FakeMachine machine;
  SetCmosMemorySizes(*machine.cmos, 640, 15360);
  machine.version = win31 ? 0x0A03 : 0x0003;
  machine.winFlags = WF_ENHANCED;
  machine.swapFilePages = 2048;
  machine.pageSize = 4096;
  machine.userSegment = 0x0477;
  machine.globalHeap = {UserBlock(0x0016, 64), UserBlock(0x0506, 20000), UserBlock(0x050E, 1000)};
  machine.globalHeap[2].bytes[10] = 'M';
  machine.globalHeap[2].bytes[11] = 'i';
  machine.globalHeap[2].bytes[12] = '&';
  machine.globalHeap[2].bytes[13] = 'n';
  FakeStep step;
  step.freeBytes = 8000u << 10;
  step.gdi = HeapSpaces{30000, 0};
  step.user = HeapSpaces{10000, 40000};
  machine.timeline = {step};
  return machine;
}

// Everything one run of the program holds, after the first idle call; the history window open and the main
// window minimised, so that a sample takes every step.
struct BenchProgram {
  explicit BenchProgram(bool win31) : probe(BenchMachine(win31)) {
    settings.TestSeconds = 2;
    settings.AlarmEnabled = 1;
    settings.GdiHeapAlarm = 50;
    settings.UserHeapAlarm = 100;
    settings.MenuHeapAlarm = 100;
    settings.StringHeapAlarm = 100;
    settings.FloatOnTop = 1;
    settings.WaveLogo = 1;
    DetectWindowsVersion(state, probe);
    state.ForceSample = 1;
    state.LogoFrame = 1;
    state.DiscoveryPending = 1;
    probe.SetTickCount(10000);
    state.LastRaiseTick = 8000;
    IdleAction(Cycle());
  }
  SamplingCycle Cycle() { return {state, settings, history, probe, view, entry, openHistoryWindow}; }

  FakeProbe probe;
  ResourceState state;
  MonitorSettings settings;
  ResourceHistory history;
  GLOBALENTRY entry;
  IgnoringView view;
  IgnoringHistoryWindow window;
  HistoryRepaintSink* openHistoryWindow = &window;
};

void BM_TakeSample(benchmark::State& benchState, bool win31) {
  BenchProgram program(win31);
  const SamplingCycle cycle = program.Cycle();
  if (win31 && program.state.HeapsFound == 0) benchState.SkipWithError("the heap search found no heaps");
  for (auto _ : benchState) {
    TakeSample(cycle);
    benchmark::ClobberMemory();
  }
}
void BM_TakeSampleWin30(benchmark::State& benchState) { BM_TakeSample(benchState, false); }
void BM_TakeSampleWin31(benchmark::State& benchState) { BM_TakeSample(benchState, true); }
BENCHMARK(BM_TakeSampleWin30);
BENCHMARK(BM_TakeSampleWin31);

// The call the message loop makes whenever it wakes early: the tick count read and compared, on the floating
// 3.0 path twice.
void BM_IdleActionNothingDue(benchmark::State& benchState, bool win31) {
  BenchProgram program(win31);
  const SamplingCycle cycle = program.Cycle();
  program.probe.SetTickCount(10100);
  const std::int16_t samplesBefore = program.history.WriteIndex;
  for (auto _ : benchState) {
    IdleAction(cycle);
    benchmark::ClobberMemory();
  }
  if (program.history.WriteIndex != samplesBefore) benchState.SkipWithError("a sample was taken");
}
void BM_IdleActionNothingDueWin30Floating(benchmark::State& benchState) { BM_IdleActionNothingDue(benchState, false); }
void BM_IdleActionNothingDueWin31(benchmark::State& benchState) { BM_IdleActionNothingDue(benchState, true); }
BENCHMARK(BM_IdleActionNothingDueWin30Floating);
BENCHMARK(BM_IdleActionNothingDueWin31);

}  // namespace
}  // namespace galemetr
