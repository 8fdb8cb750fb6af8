// The program's figures as one exposition in Prometheus' text format.
#include "metrics/galemetr_metrics.h"

#include <algorithm>
#include <charconv>

#include "display/monitor_layout.h"
#include "sampling/resource_metrics.h"
#include "sampling/sampling_cycle.h"

namespace galemetr {
namespace {

// WriteMetrics empties the text and runs four writers over the same figures: program, memory,
// rows, GUI objects. Each names a family and gives its samples before naming the next, which keeps
// a family's lines together. Figures that do not apply are skipped by giving no sample, which also
// leaves out the family's header if none follows. The writers return nothing, so whether
// everything fitted is known only from the text's Fits.
constexpr std::int64_t kBytesPerKB = 1024;

// The kind's number is the index, so the words must stay in the order of the ResourceKind
// enumerators; otherwise one resource's figures would carry another's label.
std::string_view ResourceLabel(ResourceKind kind) {
  constexpr std::string_view kLabels[kResourceKindCount] = {"memory", "gdi", "user", "menu", "string"};
  return kLabels[static_cast<int>(kind)];
}

std::string_view MachineLabel(const ResourceState& state) {
  // Tested first, so a modern host is "host" whatever IsWin31 holds.
  if (state.IsModernHost != 0) return "host";
  return state.IsWin31 != 0 ? "win31" : "win30";
}

// The rows the main window has: memory, GDI and USER, and on the 3.1 path the menu and string heaps.
bool RowIsShown(ResourceKind kind, const ResourceState& state) {
  // Comparing numbers works only while the kinds shown on the 3.1 path alone have the highest
  // values of the enumeration.
  return static_cast<int>(kind) < RowCount(state.IsWin31 != 0);
}

// A percentage of the program's as a ratio from 0 to 1.
double RatioOf(std::int16_t percent) { return std::clamp(static_cast<int>(percent), 0, 100) / 100.0; }

// Memory gets 0 because its threshold is an amount and not a percentage; WriteRowFamilies skips
// that kind before asking.
std::int16_t HeapThreshold(ResourceKind kind, const MonitorSettings& settings) {
  switch (kind) {
    case ResourceKind::Gdi:
      return settings.GdiHeapAlarm;
    case ResourceKind::User:
      return settings.UserHeapAlarm;
    case ResourceKind::Menu:
      return settings.MenuHeapAlarm;
    case ResourceKind::String:
      return settings.StringHeapAlarm;
    case ResourceKind::Memory:
      break;
  }
  return 0;
}

// Whether a heap's percentage can ever be above the threshold: a row the host cannot measure never compares, and
// the GDI and USER heaps' percentage never exceeds 100; the menu and string heaps' can.
bool RatioCanPass(ResourceKind kind, const ResourceState& state, std::int16_t threshold) {
  if (state.IsModernHost != 0 && !RowIsMeasured(kind, state)) return false;
  const bool heldAt100 = kind == ResourceKind::Gdi || kind == ResourceKind::User;
  // The comparison is strict because an alarm needs a ratio above the threshold: a GDI threshold
  // of 99 can still be passed at 100, one of 100 cannot. A string heap threshold of 150 is kept.
  return !heldAt100 || threshold < 100;
}

void WriteProgramFamilies(const MetricsFigures& figures, ExpositionText& text) {
  const ResourceState& state = figures.State;
  text.Family("galemetr_build_info", MetricType::Gauge,
              "The program's version and the machine it watches: host, or a described win31 or win30 machine.");
  const MetricLabel build[] = {{"version", figures.Version}, {"machine", MachineLabel(state)}};
  // The figure is a constant 1 and the information sits in the labels. The type is spelled out
  // because a plain int converts equally well to the std::int64_t and double overloads, which
  // would make the call ambiguous.
  text.Sample(build, std::int64_t{1});
  text.Family("galemetr_samples_total", MetricType::Counter, "Samples taken since the program started.");
  text.Sample(static_cast<std::int64_t>(state.SamplesTaken));
  text.Family("galemetr_last_sample_timestamp_seconds", MetricType::Gauge,
              "When the latest sample was taken, in seconds since 1970 (UTC).");
  // Goes to the double overload, so the fraction of a second is kept.
  text.Sample(figures.SampleTimeSeconds);
  text.Family("galemetr_sample_interval_seconds", MetricType::Gauge, "The time between two samples.");
  text.Sample(std::int64_t{ScheduledTestSeconds(state, figures.Settings)});
}

void WriteMemoryFamilies(const MetricsFigures& figures, ExpositionText& text) {
  const ResourceState& state = figures.State;
  text.Family("galemetr_memory_free_bytes", MetricType::Gauge,
              "Free memory, virtual memory included, as the memory row reads it.");
  // Widened before the multiplication: 4194304 KB is 4294967296 bytes, one more than 32 bits can
  // hold.
  text.Sample(std::int64_t{state.FreeMemoryKB} * kBytesPerKB);
  text.Family("galemetr_memory_total_bytes", MetricType::Gauge,
              "The memory the free memory is measured against: physical memory and the swap or page file.");
  text.Sample(std::int64_t{state.TotalMemoryKB} * kBytesPerKB);
  text.Family("galemetr_memory_physical_bytes", MetricType::Gauge, "Physical memory.");
  text.Sample(std::int64_t{state.PhysicalMemoryKB} * kBytesPerKB);
  text.Family("galemetr_memory_alarm_threshold_bytes", MetricType::Gauge,
              "The memory alarm stands while free memory is below this.");
  // Already in bytes, so it is not multiplied again.
  text.Sample(MemoryAlarmThresholdBytes(state, figures.Settings));
}

void WriteRowFamilies(const MetricsFigures& figures, ExpositionText& text) {
  const ResourceState& state = figures.State;
  text.Family("galemetr_used_ratio", MetricType::Gauge,
              "The share of a resource in use, from 0 to 1, for each row the latest sample measured.");
  for (ResourceKind kind : kAllResourceKinds) {
    // A row that is shown but not measured gets no sample here, so a missing figure is not
    // mistaken for a ratio of 0.
    if (!RowIsShown(kind, state) || !RowIsMeasured(kind, state)) continue;
    const MetricLabel labels[] = {{"resource", ResourceLabel(kind)}};
    // A percentage of 37 becomes 0.37; one of 130 is held to 1, unlike the thresholds below.
    text.Sample(labels, RatioOf(PercentOf(state, kind)));
  }
  text.Family("galemetr_alarm_threshold_ratio", MetricType::Gauge,
              "A heap's alarm stands while its used ratio is above this; absent where the ratio can never pass it.");
  for (ResourceKind kind : kAllResourceKinds) {
    // The memory threshold is an amount, written in bytes by WriteMemoryFamilies.
    if (kind == ResourceKind::Memory || !RowIsShown(kind, state)) continue;
    const std::int16_t threshold = HeapThreshold(kind, figures.Settings);
    if (!RatioCanPass(kind, state, threshold)) continue;
    const MetricLabel labels[] = {{"resource", ResourceLabel(kind)}};
    // As set, not held to 0..1: a threshold of 150 on the string heap, which can read above 100 %, is 1.5.
    text.Sample(labels, threshold / 100.0);
  }
  text.Family("galemetr_alarm_active", MetricType::Gauge,
              "1 while a resource's alarm stands at the latest sample, else 0, for each row shown.");
  for (ResourceKind kind : kAllResourceKinds) {
    // Being measured is not asked for here, so a shown row has a sample, 0 or 1, even when its
    // used ratio is absent.
    if (!RowIsShown(kind, state)) continue;
    const MetricLabel labels[] = {{"resource", ResourceLabel(kind)}};
    text.Sample(labels, std::int64_t{IsOverThreshold(kind, state, figures.Settings) ? 1 : 0});
  }
}

// Indexed like GuiObjects: 0 is GDI and 1 is USER, so both orders must change together.
constexpr std::string_view kGuiKindLabels[2] = {"gdi", "user"};

// One family over both kinds: each kind whose figures give a value has one sample.
template <typename ValueOf>
void WriteGuiFamily(const MetricsFigures& figures, ExpositionText& text, std::string_view name,
                    std::string_view help, ValueOf valueOf) {
  text.Family(name, MetricType::Gauge, help);
  for (std::size_t kind = 0; kind < figures.GuiObjects.size(); ++kind) {
    // Must precede the call below, which dereferences the optional.
    if (!figures.GuiObjects[kind]) continue;
    const std::optional<std::int64_t> value = valueOf(*figures.GuiObjects[kind]);
    // Tests for presence, not for the number: a count of 0 still gives a sample, an empty optional
    // gives none.
    if (!value) continue;
    const MetricLabel labels[] = {{"kind", kGuiKindLabels[kind]}};
    text.Sample(labels, *value);
  }
}

// The labels are views of the local digits and of the process's name. That is enough because
// Sample copies their characters into the text before it returns.
void WriteProcessInfo(ExpositionText& text, std::string_view kind, std::string_view role,
                      const NamedProcess& process) {
  // The largest 32-bit id, 4294967295, has 10 digits.
  char pid[12];
  const std::to_chars_result result = std::to_chars(pid, pid + sizeof pid, process.ProcessId);
  const MetricLabel labels[] = {{"kind", kind},
                                {"role", role},
                                {"process", process.ImageName},
                                {"pid", std::string_view(pid, static_cast<std::size_t>(result.ptr - pid))}};
  text.Sample(labels, std::int64_t{1});
}

using Figures = const GuiObjectFigures&;
using Value = std::optional<std::int64_t>;

void WriteGuiObjectFamilies(const MetricsFigures& figures, ExpositionText& text) {
  WriteGuiFamily(figures, text, "galemetr_session_gui_objects", "The session's GUI objects.",
                 [](Figures f) -> Value { return f.SessionObjects; });
  WriteGuiFamily(figures, text, "galemetr_session_gui_objects_limit", "The GUI objects the session's table holds.",
                 [](Figures f) -> Value { return f.SessionLimit; });
  // An empty optional stays empty when converted to the wider type, so a session that does not
  // grow gives no sample instead of a 0, which would read as full now.
  WriteGuiFamily(figures, text, "galemetr_session_gui_objects_full_seconds",
                 "When the session's table is full at its recent growth; absent when it does not grow.",
                 [](Figures f) -> Value { return f.SessionFullSeconds; });
  WriteGuiFamily(figures, text, "galemetr_process_gui_objects_max",
                 "The GUI objects of the process with the highest share of its quota.",
                 [](Figures f) -> Value { return f.MostLoaded ? Value(f.MostLoaded->Objects) : std::nullopt; });
  WriteGuiFamily(figures, text, "galemetr_process_gui_objects_quota", "The GUI objects a process may hold.",
                 [](Figures f) -> Value { return f.MostLoaded ? Value(f.MostLoaded->Quota) : std::nullopt; });
  WriteGuiFamily(figures, text, "galemetr_process_gui_objects_full_seconds",
                 "The soonest a process reaches its quota at its recent growth; absent when none grows.",
                 [](Figures f) -> Value { return f.SoonestFull ? Value(f.SoonestFull->Seconds) : std::nullopt; });
  text.Family("galemetr_process_info", MetricType::Gauge,
              "Names the process with the highest share of its quota and the one soonest to reach it, of each "
              "kind.");
  // Has its own loop because one kind can give two samples, which WriteGuiFamily cannot do. The
  // role label keeps them apart when the same process is both most loaded and soonest full.
  for (std::size_t kind = 0; kind < figures.GuiObjects.size(); ++kind) {
    const std::optional<GuiObjectFigures>& gui = figures.GuiObjects[kind];
    if (!gui) continue;
    if (gui->MostLoaded) WriteProcessInfo(text, kGuiKindLabels[kind], "most_loaded", gui->MostLoaded->Process);
    if (gui->SoonestFull) WriteProcessInfo(text, kGuiKindLabels[kind], "soonest_full", gui->SoonestFull->Process);
  }
}

}  // namespace

std::int64_t MemoryAlarmThresholdBytes(const ResourceState& state, const MonitorSettings& settings) {
  // The limit is held at 0 before it becomes bytes: -5 KB gives 0 and 2048 KB gives 2097152. The
  // template argument makes std::max compare both sides as 64-bit numbers.
  return std::max<std::int64_t>(MemoryAlarmLimitKB(state, settings.GlobalMemoryAlarm), 0) * kBytesPerKB;
}

void WriteMetrics(const MetricsFigures& figures, ExpositionText& text) {
  // Without this the new exposition would follow the previous one, repeating its series, and a
  // text that once failed to fit would stay marked so.
  text.Clear();
  WriteProgramFamilies(figures, text);
  WriteMemoryFamilies(figures, text);
  WriteRowFamilies(figures, text);
  WriteGuiObjectFamilies(figures, text);
}

}  // namespace galemetr
