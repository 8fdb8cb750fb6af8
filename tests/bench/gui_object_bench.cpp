// The cost of the portable part of a host sample's GDI and USER readings: the rule over a described process
// list, one pass serving both rows, at several numbers of processes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "sampling/gui_object_readings.h"

namespace galemetr {
namespace {

class DescribedSession final : public GuiObjectSource {
 public:
  explicit DescribedSession(std::size_t processes) : processes_(processes) {
    for (std::size_t index = 0; index < processes; ++index) {
      processes_[index] = {static_cast<std::uint32_t>(index * 4), static_cast<std::uint32_t>(index % 97),
                           static_cast<std::uint32_t>(index % 89), index % 7 != 0};
    }
    processes_.back() = {4242, 9500, 20, true};
  }
  SessionGuiObjects CountSession() override { return {GuiCountStatus::Counted, {12000, 9000}}; }
  ProcessPass CountProcesses() override { return {processes_, GuiCountStatus::Counted}; }
  GuiObjectQuotas ReadQuotas() override { return {}; }
  void ReadImageName(std::uint32_t, std::span<char> name) override {
    std::strncpy(name.data(), "explorer.exe", name.size());
  }

 private:
  std::vector<ProcessGuiObjects> processes_;
};

void BM_GdiAndUserReadings(benchmark::State& state) {
  DescribedSession session(static_cast<std::size_t>(state.range(0)));
  GuiObjectReadings readings(session);
  for (auto _ : state) {
    benchmark::DoNotOptimize(readings.Read(GuiObjectKind::Gdi));
    benchmark::DoNotOptimize(readings.Read(GuiObjectKind::User));
  }
}
BENCHMARK(BM_GdiAndUserReadings)->Arg(50)->Arg(300)->Arg(1000);

}  // namespace
}  // namespace galemetr
