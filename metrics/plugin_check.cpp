// The monitoring-plugins line: status, text, performance data.
#include "metrics/plugin_check.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

#include "display/notification_text.h"
#include "display/utf8_text.h"
#include "metrics/galemetr_metrics.h"
#include "metrics/gui_object_figures.h"
#include "sampling/gui_object_history.h"
#include "sampling/resource_metrics.h"

namespace galemetr {
namespace {

// Grades the latest sample and sets it out as one agent line: status, words, then figures after a
// bar. CheckLatestSample first turns away a sample with nothing measured, then has StatusOf pick
// the status, and that status decides which rows StatusText names. IsCritical serves both the
// grade and the words, so a critical line names the rows that made it critical. The performance
// items come last, in a fixed order, whatever the status is.
bool IsGuiKind(ResourceKind kind) { return kind == ResourceKind::Gdi || kind == ResourceKind::User; }

bool IsFullSoon(ResourceKind kind, const ResourceState& state) {
  return (kind == ResourceKind::Gdi && state.GdiFullSoon != 0) || (kind == ResourceKind::User && state.UserFullSoon != 0);
}

// Free memory below half the alarm's threshold; a threshold of 0 or below never stands.
bool IsMemoryCritical(const ResourceState& state, const MonitorSettings& settings) {
  const std::int64_t limitKB = MemoryAlarmLimitKB(state, settings.GlobalMemoryAlarm);
  // Doubling the free figure instead of halving the limit keeps an odd limit exact: with a limit
  // of 301 KB, 150 free is critical (300 < 301) and 151 is not.
  return limitKB > 0 && std::int64_t{state.FreeMemoryKB} * 2 < limitKB;
}

bool IsCritical(ResourceKind kind, const ResourceState& state, const MonitorSettings& settings) {
  if (kind == ResourceKind::Memory) return IsMemoryCritical(state, settings);
  // An unmeasured row is never critical, whatever its flag holds. Menu and String rows can warn
  // but not turn critical.
  return IsGuiKind(kind) && RowIsMeasured(kind, state) && IsFullSoon(kind, state);
}

bool IsWarned(ResourceKind kind, const ResourceState& state, const MonitorSettings& settings) {
  return RowIsMeasured(kind, state) && IsOverThreshold(kind, state, settings);
}

// The balloon's words for each row the predicate picks, joined by "; ".
template <typename Picks>
std::string RowLines(const ResourceState& state, SystemProbe& probe, Picks picks) {
  std::string text;
  for (ResourceKind kind : kAllResourceKinds) {
    if (!picks(kind)) continue;
    FixedText<kBalloonTextCapacity> line;
    AppendBalloonLine(line, kind, state, &probe);
    if (!text.empty()) text += "; ";
    AppendUtf8(text, line.View());
    // The bar ends the text: an image name cannot hold one, but the line must never.
    std::replace(text.begin(), text.end(), '|', '/');
  }
  return text;
}

std::string StatusText(PluginStatus status, const ResourceState& state, const MonitorSettings& settings,
                       SystemProbe& probe) {
  // Only critical rows are named here; a row that merely passes its threshold goes unsaid until
  // nothing is critical.
  if (status == PluginStatus::Critical) {
    return RowLines(state, probe, [&](ResourceKind kind) { return IsCritical(kind, state, settings); });
  }
  if (status == PluginStatus::Warning) {
    return RowLines(state, probe, [&](ResourceKind kind) { return IsWarned(kind, state, settings); });
  }
  std::string text = RowLines(state, probe, [&](ResourceKind kind) { return RowIsMeasured(kind, state); });
  if (state.IsModernHost != 0 && state.GdiMeasured == 0 && state.UserMeasured == 0) text += "; GDI and USER not counted";
  return text;
}

// One 'label'=value[UOM];[warn];[crit];[min];[max] item, with a blank before it.
void AppendPerformance(std::string& line, const char* label, long long value, const char* unit, const char* warn,
                       const char* critical, long long min, std::optional<long long> max) {
  char item[160];
  char maxText[24] = "";
  // Without a maximum the field stays empty, but the semicolon before it is still written, as a
  // reader finds the fields by position: " gdi_full_in=720s;;900:;0;".
  if (max) std::snprintf(maxText, sizeof maxText, "%lld", *max);
  std::snprintf(item, sizeof item, " %s=%lld%s;%s;%s;%lld;%s", label, value, unit, warn, critical, min, maxText);
  line += item;
}

// A threshold of the plugin ranges: "300:" alerts below 300; a fraction where the half of an odd figure falls.
void RangeBelow(char (&text)[24], std::int64_t twiceTheFigure) {
  if (twiceTheFigure <= 0) {
    text[0] = '\0';
  } else if (twiceTheFigure % 2 == 0) {
    std::snprintf(text, sizeof text, "%lld:", static_cast<long long>(twiceTheFigure / 2));
  } else {
    // An alarm of 301 arrives here for its half: 301 / 2 is 150, and the written ".5" makes it
    // "150.5:".
    std::snprintf(text, sizeof text, "%lld.5:", static_cast<long long>(twiceTheFigure / 2));
  }
}

// Memory in MB on the host (the alarm's unit there), in KB on a described Windows 3.x machine.
void AppendMemory(std::string& line, const ResourceState& state, const MonitorSettings& settings) {
  const bool inMB = state.IsModernHost != 0;
  const std::int64_t divisor = inMB ? 1024 : 1;
  // An alarm of 0 or below becomes 0, for which RangeBelow leaves both fields empty.
  const std::int64_t alarm = settings.GlobalMemoryAlarm > 0 ? settings.GlobalMemoryAlarm : 0;
  char warn[24];
  char critical[24];
  RangeBelow(warn, alarm * 2);
  // RangeBelow halves what it gets, so the alarm itself yields half the alarm: 300 gives "300:"
  // above and "150:" here, matching IsMemoryCritical.
  RangeBelow(critical, alarm);
  AppendPerformance(line, "memory_free", state.FreeMemoryKB / divisor, inMB ? "MB" : "KB", warn, critical, 0,
                    state.TotalMemoryKB / divisor);
  AppendPerformance(line, "memory_used", state.MemoryPercent, "%", "", "", 0, 100);
}

void AppendShares(std::string& line, const ResourceState& state, const MonitorSettings& settings) {
  struct Share {
    ResourceKind Kind;
    const char* Label;
    std::int16_t Threshold;
  };
  const Share shares[] = {{ResourceKind::Gdi, "gdi_used", settings.GdiHeapAlarm},
                          {ResourceKind::User, "user_used", settings.UserHeapAlarm},
                          {ResourceKind::Menu, "menu_used", settings.MenuHeapAlarm},
                          {ResourceKind::String, "string_used", settings.StringHeapAlarm}};
  for (const Share& share : shares) {
    if (!RowIsMeasured(share.Kind, state)) continue;
    char warn[24];
    // A bare number is an upper bound in the plugin ranges, unlike the "300:" of free memory: "80"
    // alerts above 80. The critical field stays empty, as a share alone never turns the status
    // critical.
    std::snprintf(warn, sizeof warn, "%d", static_cast<int>(share.Threshold));
    AppendPerformance(line, share.Label, PercentOf(state, share.Kind), "%", warn, "", 0, 100);
  }
}

// The session's objects against its table and, where one grows toward its limit, the soonest time to it
// (critical under kFullSoonSeconds).
void AppendGuiObjects(std::string& line, const ResourceState& state, SystemProbe& probe) {
  // Slot 0 is GDI and slot 1 USER; both label arrays are read with the same index and must keep
  // that order.
  const std::array<std::optional<GuiObjectFigures>, 2> figures = GuiObjectFiguresOf(state, probe);
  const char* objectLabels[] = {"gdi_objects", "user_objects"};
  const char* fullLabels[] = {"gdi_full_in", "user_full_in"};
  char critical[24];
  std::snprintf(critical, sizeof critical, "%u:", static_cast<unsigned>(kFullSoonSeconds));
  for (std::size_t index = 0; index < figures.size(); ++index) {
    if (!figures[index]) continue;
    const GuiObjectFigures& kind = *figures[index];
    AppendPerformance(line, objectLabels[index], kind.SessionObjects, "", "", "", 0, kind.SessionLimit);
    std::optional<std::uint32_t> soonest = kind.SessionFullSeconds;
    // The smaller time wins: 3600 s for the session and 720 s for a process give 720. If neither
    // has a forecast, the item is left out.
    if (kind.SoonestFull && (!soonest || kind.SoonestFull->Seconds < *soonest)) soonest = kind.SoonestFull->Seconds;
    if (soonest) AppendPerformance(line, fullLabels[index], *soonest, "s", "", critical, 0, std::nullopt);
  }
}

PluginStatus StatusOf(const ResourceState& state, const MonitorSettings& settings) {
  // Every kind is tried for critical before a warning is considered, so a critical row last in the
  // list still outranks an alarm on the first.
  for (ResourceKind kind : kAllResourceKinds) {
    if (IsCritical(kind, state, settings)) return PluginStatus::Critical;
  }
  return EvaluateAlarm(state, settings) ? PluginStatus::Warning : PluginStatus::Ok;
}

}  // namespace

const char* PluginStatusName(PluginStatus status) {
  switch (status) {
    case PluginStatus::Ok: return "OK";
    case PluginStatus::Warning: return "WARNING";
    case PluginStatus::Critical: return "CRITICAL";
    case PluginStatus::Unknown: break;
  }
  return "UNKNOWN";
}

PluginCheck UnknownCheck(std::string_view why) {
  return {PluginStatus::Unknown, std::string("GALEMETR UNKNOWN - ") + std::string(why)};
}

PluginCheck CheckLatestSample(const ResourceState& state, const MonitorSettings& settings, SystemProbe& probe) {
  // This must come first: past this point the memory items are written unconditionally, and a
  // total of 0 would be reported like a real figure.
  if (state.SamplesTaken == 0 || state.TotalMemoryKB <= 0) return UnknownCheck("nothing could be measured");
  PluginCheck check;
  check.Status = StatusOf(state, settings);
  // The text ends in a bare bar because each performance item brings its own leading blank;
  // AppendMemory always adds two items, so the bar never stands alone.
  check.Line = std::string("GALEMETR ") + PluginStatusName(check.Status) + " - " +
               StatusText(check.Status, state, settings, probe) + " |";
  AppendMemory(check.Line, state, settings);
  AppendShares(check.Line, state, settings);
  AppendGuiObjects(check.Line, state, probe);
  return check;
}

}  // namespace galemetr
