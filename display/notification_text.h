// What the notification area says: the icon's tooltip of every measured figure, and the balloon that tells once
// when an alarm starts to stand, with the rule that says when.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "sampling/resource_state.h"
#include "sampling/system_probe.h"
#include "settings/monitor_settings.h"

namespace galemetr {

// The longest texts the shell takes, each with its terminating zero (the tooltip, the balloon's title and text).
inline constexpr std::size_t kTrayTipCapacity = 128;
inline constexpr std::size_t kBalloonTitleCapacity = 64;
inline constexpr std::size_t kBalloonTextCapacity = 256;

// A text held in place, never longer than fits N characters with a terminating zero: what does not fit is cut.
// Made at every sample, so it allocates nothing.
template <std::size_t N>
class FixedText {
 public:
  void Append(std::wstring_view text) {
    for (wchar_t character : text) {
      if (length_ + 1 >= N) return;
      chars_[length_++] = character;
    }
    chars_[length_] = L'\0';
  }
  std::wstring_view View() const { return {chars_.data(), length_}; }
  const wchar_t* CString() const { return chars_.data(); }
  friend bool operator==(const FixedText& a, const FixedText& b) { return a.View() == b.View(); }

 private:
  std::array<wchar_t, N> chars_{};
  std::size_t length_ = 0;
};

using TrayTip = FixedText<kTrayTipCapacity>;

// One line of every measured figure: "Memory 23% (22,981 MB free) · GDI 12% · User 8%", the memory's free
// amount in the unit its read-out uses. Empty until the discovery has run: there is no figure yet.
TrayTip TrayTipText(const ResourceState& state);

// The resources whose alarm started to stand at one sample.
struct AlarmOnsets {
  std::array<bool, kResourceKindCount> Started{};
  bool Any() const;
};

// The balloon's rule: one balloon when a resource's alarm starts to stand, and none again for that resource until
// its alarm has been clear at a sample. It remembers, for each resource, whether its alarm stood at the latest
// sample; a row that is not measured has no alarm.
struct BalloonRule {
  std::array<bool, kResourceKindCount> Stood{};
};
// Called once per sample, after the figures are in: the resources whose alarm stands now and did not at the
// sample before (or stands at the first sample).
AlarmOnsets TakeAlarmOnsets(BalloonRule& rule, const ResourceState& state, const MonitorSettings& settings);

struct BalloonText {
  FixedText<kBalloonTitleCapacity> Title;
  FixedText<kBalloonTextCapacity> Text;
};
// The balloon for the onsets of one sample: the title names the resources ("Running low: Memory, GDI"), the text
// gives one line for each (BalloonLine). With a probe, GDI and USER name their process.
BalloonText BalloonTextFor(const AlarmOnsets& onsets, const ResourceState& state, SystemProbe* probe = nullptr);
// One resource's line: "Memory 97% used, 250 MB free", "GDI 85% used". For GDI and USER, from the probe's latest
// readings: while one will reach its limit within 15 minutes, that forecast ("leaky.exe will reach its GDI
// quota in about 12 min"); otherwise the share with the limit that bites ("GDI 85% used (explorer.exe: 8,500 of
// 10,000 GDI objects)").
void AppendBalloonLine(FixedText<kBalloonTextCapacity>& text, ResourceKind kind, const ResourceState& state,
                       SystemProbe* probe = nullptr);

// A resource's short name, as the tooltip, the balloon and screen readers say it: "Memory", "GDI", "User", "Menu",
// "String".
std::wstring_view ResourceShortName(ResourceKind kind);

// A row's value for a screen reader: "not measured" for a row without a figure; otherwise "alarm, " while its
// alarm stands, the share its bar shows ("13% used"), and the row's tooltip words after a comma, their lines
// joined by "; " ("13% used, 21,209 MB free; alarm below 300 MB"). Made when a reader asks, never at a sample.
std::wstring AccessibleRowValue(ResourceKind kind, const ResourceState& state, const MonitorSettings& settings,
                                std::wstring_view tipWords);

}  // namespace galemetr
