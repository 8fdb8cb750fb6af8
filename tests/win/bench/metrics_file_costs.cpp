// Prints what the metrics file costs a sample under this system: the exposition's text, and its writing in one
// step (new file, write, close, replace), each timed over many repeats, with the processor time of this process.
#include <windows.h>

#include <cstdio>
#include <filesystem>

#include "metrics/exposition_text.h"
#include "metrics/galemetr_metrics.h"
#include "metrics/metrics_file.h"
#include "tests/win/bench/elapsed.h"

namespace galemetr {
namespace {

// User and kernel time of this process, in microseconds.
double ProcessCpuMicroseconds() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  const auto micro = [](FILETIME t) {
    return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10.0;
  };
  return micro(kernel) + micro(user);
}

template <typename Call>
void Time(const char* what, int repeats, Call call) {
  LARGE_INTEGER from, to;
  const double cpuBefore = ProcessCpuMicroseconds();
  QueryPerformanceCounter(&from);
  for (int i = 0; i < repeats; ++i) call();
  QueryPerformanceCounter(&to);
  const double cpu = ProcessCpuMicroseconds() - cpuBefore;
  std::printf("%-44s %9.2f us per call (this process's CPU %8.2f us)\n", what, Microseconds(from, to) / repeats,
              cpu / repeats);
}

class Quiet : public MetricsMessages {
 public:
  void Say(std::string_view line) override { std::printf("said: %.*s\n", static_cast<int>(line.size()), line.data()); }
};

}  // namespace
}  // namespace galemetr

int main() {
  using namespace galemetr;
  ResourceState state;
  state.IsModernHost = 1;
  state.FreeMemoryKB = 12 * 1024 * 1024;
  state.TotalMemoryKB = 32 * 1024 * 1024;
  state.PhysicalMemoryKB = 16 * 1024 * 1024;
  MonitorSettings settings;
  settings.TestSeconds = 1;
  const MetricsFigures figures{state, settings, "1.3", 1766303193.125};
  ExpositionText text(kMetricsTextCapacity);
  Time("the exposition's text (host under Wine)", 20000, [&] { WriteMetrics(figures, text); });
  std::printf("its size: %zu bytes\n", text.Text().size());

  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::filesystem::path folder = std::filesystem::path(temp) / L"galemetr-metrics-costs";
  std::filesystem::create_directories(folder);
  Quiet quiet;
  {
    MetricsFile file(folder, MetricsFileName(1), quiet);
    Time("the file written and put in place", 2000, [&] { file.Publish(text.Text()); });
  }
  std::filesystem::remove_all(folder);
  return 0;
}
