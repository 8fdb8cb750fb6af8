// The program's figures as one exposition in Prometheus' text format: what is watched, the rows, the alarms,
// and on a host that counts GUI objects the session's and the processes' figures.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "metrics/exposition_text.h"
#include "sampling/resource_state.h"
#include "settings/monitor_settings.h"

namespace galemetr {

// Room for every family in its fullest state, process names escaped at their longest, with a wide margin.
inline constexpr std::size_t kMetricsTextCapacity = 16 * 1024;

// A process the figures name: its id and its image name ("explorer.exe", UTF-8; any bytes are escaped).
struct NamedProcess {
  std::uint32_t ProcessId = 0;
  std::string_view ImageName;
};

// One kind of GUI object (GDI or USER) on a host that counts them.
struct GuiObjectFigures {
  std::uint32_t SessionObjects = 0;
  std::uint32_t SessionLimit = 0;
  // When the session reaches its limit at its recent growth; nothing when it does not grow.
  std::optional<std::uint32_t> SessionFullSeconds;

  struct MostLoadedProcess {
    NamedProcess Process;
    std::uint32_t Objects = 0;
    std::uint32_t Quota = 0;
  };
  // The process with the highest share of its quota; nothing before a process holding such objects is seen.
  std::optional<MostLoadedProcess> MostLoaded;

  struct SoonestFullProcess {
    NamedProcess Process;
    std::uint32_t Seconds = 0;
  };
  // The process that reaches its quota soonest at its recent growth; nothing when none grows.
  std::optional<SoonestFullProcess> SoonestFull;
};

// Everything one exposition shows, as the latest sample left it.
struct MetricsFigures {
  const ResourceState& State;
  const MonitorSettings& Settings;
  std::string_view Version;
  // Seconds since 1970 (UTC) of the latest sample, with its milliseconds.
  double SampleTimeSeconds = 0;
  // GDI and USER in that order; nothing for a kind the host does not count (a described machine, Wine).
  std::array<std::optional<GuiObjectFigures>, 2> GuiObjects{};
};

// Fills `text` anew with every family that has a sample in this state. Every family has one HELP and one TYPE
// line and no series comes twice, whatever the state. Allocates nothing.
void WriteMetrics(const MetricsFigures& figures, ExpositionText& text);

// The memory alarm's threshold in bytes (`Global Memory Alarm` in MB on the host, in KB on a described
// machine): free memory below it makes the alarm stand. A threshold below 0 never stands, as one of 0, and is
// shown as 0.
std::int64_t MemoryAlarmThresholdBytes(const ResourceState& state, const MonitorSettings& settings);

}  // namespace galemetr
