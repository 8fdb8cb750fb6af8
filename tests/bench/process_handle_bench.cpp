// The platform calls a host sample makes for the processes' GUI objects through the handle table, at a desktop's
// 300 processes and a terminal server's 2,000: printed as counters per sample (the first sample, then a steady
// one). The time is mostly the described processes' own lookups, not the table's.
#include <benchmark/benchmark.h>

#include "sampling/process_handle_table.h"
#include "tests/counted_process_calls.h"

namespace galemetr {
namespace {

void Report(benchmark::State& state, const char* prefix, const test::ProcessCallCounts& calls) {
  const std::string p(prefix);
  state.counters[p + "lists"] = static_cast<double>(calls.lists);
  state.counters[p + "opens"] = static_cast<double>(calls.opens);
  state.counters[p + "starts"] = static_cast<double>(calls.startTimes);
  state.counters[p + "counts"] = static_cast<double>(calls.counts);
  state.counters[p + "closes"] = static_cast<double>(calls.closes);
}

void BM_ProcessPassCalls(benchmark::State& state) {
  test::CountedProcessCalls calls(static_cast<std::size_t>(state.range(0)));
  ProcessHandleTable table(calls);
  table.CountProcesses();
  const test::ProcessCallCounts first = calls.TakeCalls();
  for (auto _ : state) benchmark::DoNotOptimize(table.CountProcesses());
  const test::ProcessCallCounts all = calls.TakeCalls();
  const auto passes = static_cast<std::size_t>(state.iterations());
  Report(state, "first_", first);
  Report(state, "steady_", {all.lists / passes, all.opens / passes, all.startTimes / passes, all.counts / passes,
                            all.closes / passes});
}
BENCHMARK(BM_ProcessPassCalls)->Arg(300)->Arg(2000);

}  // namespace
}  // namespace galemetr
