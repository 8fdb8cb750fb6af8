// What the notification area says: the tooltip, the balloon and the balloon's rule.
#include "display/notification_text.h"

#include <climits>
#include <cstdint>

#include "display/memory_readout.h"
#include "sampling/resource_metrics.h"
#include "sampling/sampling_cycle.h"

namespace galemetr {

namespace {

constexpr std::wstring_view ShortName(ResourceKind kind) {
  constexpr std::wstring_view kNames[kResourceKindCount] = {L"Memory", L"GDI", L"User", L"Menu", L"String"};
  return kNames[static_cast<int>(kind)];
}

constexpr std::wstring_view UnitName(MemoryUnit unit) {
  switch (unit) {
    case MemoryUnit::KB: return L"KB";
    case MemoryUnit::MB: return L"MB";
    case MemoryUnit::GB: return L"GB";
  }
  return L"KB";
}

// The decimal digits of a figure of at most 10 digits, with a comma between each group of three.
template <class Text>
void AppendNumber(Text& text, std::int32_t value, bool grouped) {
  if (value < 0) {
    text.Append(L"-");
    value = value == INT32_MIN ? INT32_MAX : -value;
  }
  wchar_t digits[16];
  int count = 0;
  do {
    if (grouped && count % 4 == 3) digits[count++] = L',';
    digits[count++] = static_cast<wchar_t>(L'0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) text.Append(std::wstring_view(&digits[--count], 1));
}

// The percentage the window's bar shows.
template <class Text>
void AppendPercent(Text& text, ResourceKind kind, const ResourceState& state) {
  AppendNumber(text, ClampedForBar(PercentOf(state, kind)), false);
  text.Append(L"%");
}

template <class Text>
void AppendFreeMemory(Text& text, const ResourceState& state) {
  const MemoryReadout readout = MemoryReadoutFor(state.FreeMemoryKB, true);
  AppendNumber(text, readout.figure, true);
  text.Append(L" ");
  text.Append(UnitName(readout.unit));
  text.Append(L" free");
}

}  // namespace

TrayTip TrayTipText(const ResourceState& state) {
  TrayTip tip;
  if (state.DiscoveryPending != 0) return tip;
  bool first = true;
  for (ResourceKind kind : kAllResourceKinds) {
    if (!RowIsMeasured(kind, state)) continue;
    if (!first) tip.Append(L" \u00B7 ");
    first = false;
    tip.Append(ShortName(kind));
    tip.Append(L" ");
    AppendPercent(tip, kind, state);
    if (kind != ResourceKind::Memory) continue;
    tip.Append(L" (");
    AppendFreeMemory(tip, state);
    tip.Append(L")");
  }
  return tip;
}

bool AlarmOnsets::Any() const {
  for (bool started : Started) {
    if (started) return true;
  }
  return false;
}

AlarmOnsets TakeAlarmOnsets(BalloonRule& rule, const ResourceState& state, const MonitorSettings& settings) {
  AlarmOnsets onsets;
  for (ResourceKind kind : kAllResourceKinds) {
    const auto index = static_cast<std::size_t>(kind);
    const bool stands = RowIsMeasured(kind, state) && IsOverThreshold(kind, state, settings);
    onsets.Started[index] = stands && !rule.Stood[index];
    rule.Stood[index] = stands;
  }
  return onsets;
}

void AppendBalloonLine(FixedText<kBalloonTextCapacity>& text, ResourceKind kind, const ResourceState& state) {
  text.Append(ShortName(kind));
  text.Append(L" ");
  AppendPercent(text, kind, state);
  text.Append(L" used");
  if (kind != ResourceKind::Memory) return;
  text.Append(L", ");
  AppendFreeMemory(text, state);
}

BalloonText BalloonTextFor(const AlarmOnsets& onsets, const ResourceState& state) {
  BalloonText balloon;
  balloon.Title.Append(L"Running low: ");
  bool first = true;
  for (ResourceKind kind : kAllResourceKinds) {
    if (!onsets.Started[static_cast<std::size_t>(kind)]) continue;
    if (!first) {
      balloon.Title.Append(L", ");
      balloon.Text.Append(L"\n");
    }
    first = false;
    balloon.Title.Append(ShortName(kind));
    AppendBalloonLine(balloon.Text, kind, state);
  }
  return balloon;
}

}  // namespace galemetr
