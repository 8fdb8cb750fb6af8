// The cost of one history sample and of the separation a history paint makes over the drawn series.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "sampling/resource_history.h"

namespace galemetr {
namespace {

class IgnoringHistoryWindow : public HistoryRepaintSink {
 public:
  void RepaintHistoryStrip(const Rect16& area) override { benchmark::DoNotOptimize(area); }
};

void BM_AppendClosedWindow(benchmark::State& state) {
  static ResourceHistory history;
  std::int16_t percent = 0;
  for (auto _ : state) {
    history.Append(percent, 40, 41, 0, 0, nullptr);
    percent = static_cast<std::int16_t>((percent + 1) % 101);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_AppendClosedWindow);

void BM_AppendOpenWindow(benchmark::State& state) {
  static ResourceHistory history;
  IgnoringHistoryWindow window;
  std::int16_t percent = 0;
  for (auto _ : state) {
    history.Append(percent, 40, 41, 0, 0, &window);
    percent = static_cast<std::int16_t>((percent + 1) % 101);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_AppendOpenWindow);

// Every slot of all five series equal: each drawn series is lifted at every slot.
void FillEqual(ResourceHistory& history) {
  for (auto& series : history.Series) {
    series.fill(40);
  }
}

// The paint after a full ring of equal samples: every comparison of the four series lifts a value. The
// refill of the 6000-byte ring is part of each iteration; BM_RefillOnly measures it alone.
void BM_SeparationPassAllLifted(benchmark::State& state) {
  static ResourceHistory history;
  for (auto _ : state) {
    FillEqual(history);
    history.SeparateDrawnSeries(true);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 4 * (HistorySize - 1));
}
BENCHMARK(BM_SeparationPassAllLifted);

void BM_RefillOnly(benchmark::State& state) {
  static ResourceHistory history;
  for (auto _ : state) {
    FillEqual(history);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RefillOnly);

// Every later paint: the values already stand apart, so the pass only compares.
void BM_SeparationPassSettled(benchmark::State& state) {
  static ResourceHistory history;
  FillEqual(history);
  history.SeparateDrawnSeries(true);
  for (auto _ : state) {
    history.SeparateDrawnSeries(true);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 4 * (HistorySize - 1));
}
BENCHMARK(BM_SeparationPassSettled);

}  // namespace
}  // namespace galemetr
