// The cost of the portable part of a host sample's GDI and USER readings: the rule over a described process
// list, one pass serving both rows, at several numbers of processes.
#include <benchmark/benchmark.h>

#include "sampling/fake_probe.h"
#include "sampling/gui_object_readings.h"
#include "tests/described_gui_session.h"

namespace galemetr {
namespace {

void BM_GdiAndUserReadings(benchmark::State& state) {
  test::DescribedGuiSession session(static_cast<std::size_t>(state.range(0)));
  FakeProbe clock;
  GuiObjectReadings readings(session, clock);
  for (auto _ : state) {
    benchmark::DoNotOptimize(readings.Read(GuiObjectKind::Gdi));
    benchmark::DoNotOptimize(readings.Read(GuiObjectKind::User));
  }
}
BENCHMARK(BM_GdiAndUserReadings)->Arg(50)->Arg(300)->Arg(1000);

}  // namespace
}  // namespace galemetr
