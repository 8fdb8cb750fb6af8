// What the notification area says: the tooltip, the balloon and the balloon's rule.
#include "display/notification_text.h"

#include <cstdint>

#include "display/memory_readout.h"
#include "display/utf8_append.h"
#include "sampling/grouped_digits.h"
#include "sampling/gui_object_history.h"
#include "sampling/gui_object_limit.h"
#include "sampling/resource_metrics.h"

namespace galemetr {

namespace {

// The views point at string literals, so they stay valid after the call. The return after the
// switch answers for a value that matches no case, and falls back to KB.
constexpr std::wstring_view UnitName(MemoryUnit unit) {
  switch (unit) {
    case MemoryUnit::KB: return L"KB";
    case MemoryUnit::MB: return L"MB";
    case MemoryUnit::GB: return L"GB";
  }
  return L"KB";
}

// The decimal digits of a figure, grouped in threes as the other tooltips write them ("22,981").
template <class Text>
void AppendNumber(Text& text, std::int32_t value) {
  if (value < 0) text.Append(L"-");
  // The magnitude is formed in unsigned arithmetic because negating the lowest int32 would
  // overflow: -2147483648 becomes 2147483648, written "-2,147,483,648" with the sign already
  // appended above.
  const std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  char digits[16];
  const int length = WriteGrouped(magnitude, digits, sizeof digits);
  // The second bound stops at the 15 characters the buffer holds besides a terminating zero,
  // whatever length was returned.
  for (int i = 0; i < length && i < static_cast<int>(sizeof digits) - 1; ++i) {
    const wchar_t character = static_cast<unsigned char>(digits[i]);
    text.Append(std::wstring_view(&character, 1));
  }
}

// The percentage the window's bar shows.
template <class Text>
void AppendPercent(Text& text, ResourceKind kind, const ResourceState& state) {
  AppendNumber(text, ClampedForBar(PercentOf(state, kind)));
  text.Append(L"%");
}

template <class Text>
void AppendFreeMemory(Text& text, const ResourceState& state) {
  // Figure and unit are taken from one read-out, so the number always belongs to the unit written
  // after it.
  const MemoryReadout readout = MemoryReadoutFor(state.FreeMemoryKB, true);
  AppendNumber(text, readout.figure);
  text.Append(L" ");
  text.Append(UnitName(readout.unit));
  text.Append(L" free");
}

}  // namespace

// The kind's value is the index into the names, unchecked, so their order must follow the
// enumerators and the kind must be a real resource. A kind added without a name here would get an
// empty one.
std::wstring_view ResourceShortName(ResourceKind kind) {
  constexpr std::wstring_view kNames[kResourceKindCount] = {L"Memory", L"GDI", L"User", L"Menu", L"String"};
  return kNames[static_cast<int>(kind)];
}

std::wstring AccessibleRowValue(ResourceKind kind, const ResourceState& state, const MonitorSettings& settings,
                                std::wstring_view tipWords) {
  if (state.DiscoveryPending != 0 || !RowIsMeasured(kind, state)) return L"not measured";
  FixedText<kBalloonTextCapacity> share;
  AppendPercent(share, kind, state);
  // The alarm word goes first so that it is heard before the figures.
  std::wstring value = IsOverThreshold(kind, state, settings) ? L"alarm, " : L"";
  value += share.View();
  value += L" used";
  // Returning here, before the comma is added, keeps a row without tooltip words from ending in a
  // dangling ", ".
  if (tipWords.empty()) return value;
  value += L", ";
  for (wchar_t character : tipWords) {
    if (character == L'\n') {
      value += L"; ";
    } else {
      value += character;
    }
  }
  return value;
}

TrayTip TrayTipText(const ResourceState& state) {
  TrayTip tip;
  if (state.DiscoveryPending != 0) return tip;
  bool first = true;
  for (ResourceKind kind : kAllResourceKinds) {
    // A skipped row leaves `first` alone, so the separator stands only between rows that are
    // written, even when the first kinds are not measured.
    if (!RowIsMeasured(kind, state)) continue;
    if (!first) tip.Append(L" \u00B7 ");
    first = false;
    tip.Append(ResourceShortName(kind));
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

// Compares this sample with the remembered one and then overwrites the memory, so a second call
// for the same sample would report nothing. For a resource that is over, over, clear, over at four
// samples, Started is true, false, false, true.
AlarmOnsets TakeAlarmOnsets(BalloonRule& rule, const ResourceState& state, const MonitorSettings& settings) {
  AlarmOnsets onsets;
  for (ResourceKind kind : kAllResourceKinds) {
    const auto index = static_cast<std::size_t>(kind);
    // A row that stops being measured counts as clear, so it starts anew if it comes back over its
    // threshold.
    const bool stands = RowIsMeasured(kind, state) && IsOverThreshold(kind, state, settings);
    // This must read Stood before the next line replaces it; swapped, no onset would ever be seen.
    onsets.Started[index] = stands && !rule.Stood[index];
    rule.Stood[index] = stands;
  }
  return onsets;
}

namespace {

// The session is one table for every process: the words name it and the process that holds the most of it.
void DescribeSessionInWords(const GuiObjectOutlook& session, const GuiObjectHistory* outlooks, GuiObjectKind kind,
                            std::span<char> words) {
  const std::optional<OutlookOwner> most = outlooks ? outlooks->MostLoaded(kind) : std::nullopt;
  // The name may be written into this buffer, so it has to live until the words are made. With no
  // process to name, the words get a null name and a count of 0.
  char unnamed[24];
  const char* mostName = most ? ProcessName(most->Process->ImageName, most->Process->ProcessId, unnamed) : nullptr;
  DescribeSessionLimit(session, mostName, most ? most->Outlook->Objects : 0, kind, words);
}

}  // namespace

// The cases go from most to least urgent: a process about to reach its quota, then the session (by
// forecast or as the limit that bites), then the plain share. Without a probe, or for Memory, Menu
// and String, both pointers stay null and the plain share is written.
void AppendBalloonLine(FixedText<kBalloonTextCapacity>& text, ResourceKind kind, const ResourceState& state,
                       SystemProbe* probe) {
  const bool guiObjects = kind == ResourceKind::Gdi || kind == ResourceKind::User;
  // For kinds other than GDI and User this value is a mere filler; the null pointers below keep it
  // from being used.
  const GuiObjectKind objects = kind == ResourceKind::Gdi ? GuiObjectKind::Gdi : GuiObjectKind::User;
  char words[kBalloonTextCapacity];
  const GuiObjectHistory* outlooks = probe && guiObjects ? probe->GuiObjectOutlooks() : nullptr;
  const GuiLimitReport* limit = probe && guiObjects ? probe->LimitThatBites(kind) : nullptr;
  const bool fullSoon = outlooks && AnyFullSoon(*outlooks, objects);
  // Soonest is dereferenced only once AnyFullSoon has said there is one; otherwise an empty owner
  // stands in, and fullSoon guards each use of it.
  const OutlookOwner soonest = fullSoon ? *outlooks->Soonest(objects) : OutlookOwner{};
  if (fullSoon && !soonest.IsSession()) {
    char unnamed[24];
    const char* who = ProcessName(soonest.Process->ImageName, soonest.Process->ProcessId, unnamed);
    DescribeFullSoon(who, false, *soonest.Outlook, objects, words);
    AppendUtf8(text, words);
    return;
  }
  if (fullSoon || (limit && limit->IsSession)) {
    DescribeSessionInWords(fullSoon ? *soonest.Outlook : *limit, outlooks, objects, words);
    AppendUtf8(text, words);
    return;
  }
  text.Append(ResourceShortName(kind));
  text.Append(L" ");
  AppendPercent(text, kind, state);
  text.Append(L" used");
  if (limit) {
    DescribeGuiLimit(*limit, objects, words);
    text.Append(L" (");
    AppendUtf8(text, words);
    text.Append(L")");
  }
  if (kind != ResourceKind::Memory) return;
  text.Append(L", ");
  AppendFreeMemory(text, state);
}

// Title and text are filled in the same pass, so their resources come in the same order. All five
// names make a title of 44 characters, which fits its 63; a long text loses its last lines first.
// Without an onset the title is the bare "Running low: " and the text is empty.
BalloonText BalloonTextFor(const AlarmOnsets& onsets, const ResourceState& state, SystemProbe* probe) {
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
    balloon.Title.Append(ResourceShortName(kind));
    AppendBalloonLine(balloon.Text, kind, state, probe);
  }
  return balloon;
}

}  // namespace galemetr
