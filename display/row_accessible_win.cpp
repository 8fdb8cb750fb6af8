// The main window's rows as screen readers read them, and the one announcement of an alarm's onset.
#include "display/row_accessible_win.h"

#include <windows.h>

#include <oleacc.h>

#include <array>

#include "display/led_counter.h"
#include "display/main_window_state.h"
#include "display/notification_text.h"
#include "display/row_tooltips_win.h"
#include "framework/accessible_window.h"

namespace galemetr {

namespace {

class RowContent final : public AccessibleContent {
 public:
  explicit constexpr RowContent(ResourceKind kind) : kind_(kind) {}

  std::wstring AccessibleName(long) const override { return std::wstring(ResourceShortName(kind_)); }

  // The tooltips' words exist on the machine the program runs on; a described Windows 3.x machine has the share.
  std::wstring AccessibleValue(long) const override {
    std::array<wchar_t, kTipTextSize> words{};
    if (TheResourceState.IsModernHost != 0) DescribeRowInWords(kind_, false, words);
    return AccessibleRowValue(kind_, TheResourceState, TheMonitorSettings, words.data());
  }

  // A bar of the share used, with its figure.
  long AccessibleRole(long) const override { return ROLE_SYSTEM_PROGRESSBAR; }

  // The digit cells are the read-out the value already says.
  bool ExposesChildWindows() const override { return false; }

 private:
  ResourceKind kind_;
};

constexpr RowContent kRowContents[kResourceKindCount] = {
    RowContent(ResourceKind::Memory), RowContent(ResourceKind::Gdi), RowContent(ResourceKind::User),
    RowContent(ResourceKind::Menu), RowContent(ResourceKind::String)};

// Which alarms stood at the latest sample: the balloon's rule, kept apart from the balloon's own.
BalloonRule TheAnnouncedAlarms;

HWND ReadoutWindow(ResourceKind kind) {
  const TLedCounter* counter = ResourceCounters[static_cast<int>(kind)];
  return counter ? counter->HWindow : nullptr;
}

}  // namespace

void ExposeRowsToScreenReaders() {
  for (ResourceKind kind : kAllResourceKinds) {
    if (HWND readout = ReadoutWindow(kind)) ExposeAccessibleContent(readout, kRowContents[static_cast<int>(kind)]);
  }
  TheAnnouncedAlarms = BalloonRule{};
}

void AnnounceAlarmOnsets(const ResourceState& state, const MonitorSettings& settings) {
  const AlarmOnsets onsets = TakeAlarmOnsets(TheAnnouncedAlarms, state, settings);
  for (ResourceKind kind : kAllResourceKinds) {
    if (!onsets.Started[static_cast<std::size_t>(kind)]) continue;
    if (HWND readout = ReadoutWindow(kind)) AnnounceValueChange(readout);
  }
}

}  // namespace galemetr
