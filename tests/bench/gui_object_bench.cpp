// The cost of the portable part of a host sample's GDI and USER readings: the rule over a described process
// list, one pass serving both rows and the history with its forecasts, at several numbers of processes; and
// the history's fits alone when every process's counts move at every sample.
#include <benchmark/benchmark.h>

#include <vector>

#include "sampling/fake_probe.h"
#include "sampling/gui_object_history.h"
#include "sampling/gui_object_readings.h"
#include "tests/described_gui_session.h"

namespace galemetr {
namespace {

void BM_GdiAndUserReadings(benchmark::State& state) {
  test::DescribedGuiSession session(static_cast<std::size_t>(state.range(0)));
  FakeProbe clock;
  GuiObjectReadings readings(session, clock);
  std::uint32_t tick = 0;
  for (auto _ : state) {
    clock.SetTickCount(tick += 2000);
    benchmark::DoNotOptimize(readings.Read(GuiObjectKind::Gdi));
    benchmark::DoNotOptimize(readings.Read(GuiObjectKind::User));
  }
}
BENCHMARK(BM_GdiAndUserReadings)->Arg(50)->Arg(300)->Arg(1000)->Arg(2000);

// The worst case for the fits: every process holds objects and every count changes at every sample, so no
// process is skipped as flat.
void BM_HistoryEveryProcessGrowing(benchmark::State& state) {
  test::DescribedGuiSession names(1);
  std::vector<ProcessGuiObjects> processes;
  for (std::uint32_t id = 1; id <= static_cast<std::uint32_t>(state.range(0)); ++id) {
    processes.push_back({id * 4, 100 + id % 500, 50 + id % 300, true, id});
  }
  GuiObjectHistory history;
  std::uint32_t tick = 0;
  for (auto _ : state) {
    for (ProcessGuiObjects& process : processes) {
      process.GdiObjects += 1 + process.ProcessId % 3;
      process.UserObjects += process.ProcessId % 2;
    }
    history.Record(tick += 2000, {20000u + tick / 1000, 9000}, processes, {}, names);
    benchmark::DoNotOptimize(history.Soonest(GuiObjectKind::Gdi));
  }
}
BENCHMARK(BM_HistoryEveryProcessGrowing)->Arg(300)->Arg(2000);

}  // namespace
}  // namespace galemetr
