// The Options dialog's portable logic: its control table, the edits' number conversion and the OK steps.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "resources/resource_ids.h"
#include "sampling/resource_state.h"
#include "settings/monitor_settings.h"

namespace galemetr {

// The dialog's standard button ids (the platform's IDOK and IDCANCEL) and the static texts' id.
inline constexpr int kOptionsOkId = 1;
inline constexpr int kOptionsCancelId = 2;
inline constexpr int kOptionsStaticId = -1;

inline constexpr wchar_t kTestSecondsRefusal[] = L"Test Seconds Must Be Numeric 1-60";
inline constexpr wchar_t kOptionsErrorCaption[] = L"Error";

enum class OptionsControlKind { PushButton, GroupBox, CheckBox, Edit, StaticText };

// The dialog's members that point at controls; None for the buttons and labels it does not keep.
enum class OptionsMember {
  None,
  TestEveryGroup,
  ThresholdsGroup,
  OptionSettingsGroup,
  StartIconicBox,
  FloatOnTopBox,
  AudibleAlarmBox,
  WaveLogoBox,
  TestSecondsEdit,
  GlobalMemEdit,
  GdiHeapEdit,
  UserHeapEdit,
  MenuHeapEdit,
  StringHeapEdit,
  // The label of the Global Mem edit, which names the threshold's unit.
  GlobalMemLabel,
};

// One control of the dialog: position and size in client pixels; an edit's limit is the most characters it takes
// and reads. Edits and check boxes show `setting`; an edit's initial text is that setting in decimal.
struct OptionsControl {
  OptionsControlKind kind;
  int id;
  const wchar_t* text;
  int x, y, w, h;
  int limit;
  bool win31Only;
  OptionsMember member;
  std::int16_t MonitorSettings::*setting;
};

// The controls in creation order, which is also the tab order.
inline constexpr std::array<OptionsControl, 26> kOptionsControls{{
    {OptionsControlKind::PushButton, kOptionsOkId, L"Ok", 30, 192, 60, 30, 0, false, OptionsMember::None, nullptr},
    {OptionsControlKind::PushButton, kOptionsCancelId, L"Cancel", 135, 192, 60, 30, 0, false, OptionsMember::None,
     nullptr},
    {OptionsControlKind::PushButton, CM_OPTIONS_HELP, L"Help", 238, 192, 60, 30, 0, false, OptionsMember::None,
     nullptr},
    {OptionsControlKind::GroupBox, IDC_OPTION_SETTINGS_GROUP, L" Option Settings", 12, 12, 140, 108, 0, false,
     OptionsMember::OptionSettingsGroup, nullptr},
    {OptionsControlKind::CheckBox, IDC_AUDIBLE_ALARM_BOX, L"Audible Alarm", 20, 32, 124, 20, 0, false,
     OptionsMember::AudibleAlarmBox, &MonitorSettings::AlarmEnabled},
    {OptionsControlKind::CheckBox, IDC_FLOAT_ON_TOP_BOX, L"Float On Top", 20, 53, 124, 20, 0, false,
     OptionsMember::FloatOnTopBox, &MonitorSettings::FloatOnTop},
    {OptionsControlKind::CheckBox, IDC_START_ICONIC_BOX, L"Start Iconic", 20, 74, 124, 20, 0, false,
     OptionsMember::StartIconicBox, &MonitorSettings::StartIconic},
    {OptionsControlKind::CheckBox, IDC_WAVE_LOGO_BOX, L"Wave Logo", 20, 96, 124, 20, 0, false,
     OptionsMember::WaveLogoBox, &MonitorSettings::WaveLogo},
    {OptionsControlKind::GroupBox, IDC_TEST_EVERY_GROUP, L" Test Every", 12, 122, 140, 50, 0, false,
     OptionsMember::TestEveryGroup, nullptr},
    {OptionsControlKind::Edit, IDC_TEST_SECONDS_EDIT, nullptr, 24, 142, 26, 24, 2, false,
     OptionsMember::TestSecondsEdit, &MonitorSettings::TestSeconds},
    {OptionsControlKind::StaticText, kOptionsStaticId, L"Second(s)", 54, 146, 80, 24, 0, false,
     OptionsMember::None, nullptr},
    {OptionsControlKind::GroupBox, IDC_THRESHOLDS_GROUP, L" Alarm Thresholds", 164, 12, 160, 160, 0, false,
     OptionsMember::ThresholdsGroup, nullptr},
    {OptionsControlKind::StaticText, kOptionsStaticId, L"Global Mem (k)", 172, 36, 112, 20, 0, false,
     OptionsMember::GlobalMemLabel, nullptr},
    {OptionsControlKind::Edit, IDC_GLOBAL_MEM_EDIT, nullptr, 278, 32, 42, 24, 4, false, OptionsMember::GlobalMemEdit,
     &MonitorSettings::GlobalMemoryAlarm},
    {OptionsControlKind::StaticText, kOptionsStaticId, L"GDI Heap", 172, 63, 100, 20, 0, false, OptionsMember::None,
     nullptr},
    {OptionsControlKind::Edit, IDC_GDI_HEAP_EDIT, nullptr, 278, 59, 26, 24, 2, false, OptionsMember::GdiHeapEdit,
     &MonitorSettings::GdiHeapAlarm},
    {OptionsControlKind::StaticText, kOptionsStaticId, L"%", 308, 63, 12, 20, 0, false, OptionsMember::None, nullptr},
    {OptionsControlKind::StaticText, kOptionsStaticId, L"User Heap", 172, 90, 100, 20, 0, false,
     OptionsMember::None, nullptr},
    {OptionsControlKind::Edit, IDC_USER_HEAP_EDIT, nullptr, 278, 86, 26, 24, 2, false, OptionsMember::UserHeapEdit,
     &MonitorSettings::UserHeapAlarm},
    {OptionsControlKind::StaticText, kOptionsStaticId, L"%", 308, 90, 12, 20, 0, false, OptionsMember::None, nullptr},
    {OptionsControlKind::StaticText, kOptionsStaticId, L"Menu Heap", 172, 117, 100, 20, 0, true,
     OptionsMember::None, nullptr},
    {OptionsControlKind::Edit, IDC_MENU_HEAP_EDIT, nullptr, 278, 113, 26, 24, 2, true, OptionsMember::MenuHeapEdit,
     &MonitorSettings::MenuHeapAlarm},
    {OptionsControlKind::StaticText, kOptionsStaticId, L"%", 308, 117, 12, 20, 0, true, OptionsMember::None, nullptr},
    {OptionsControlKind::StaticText, kOptionsStaticId, L"String Heap", 172, 144, 100, 20, 0, true,
     OptionsMember::None, nullptr},
    {OptionsControlKind::Edit, IDC_STRING_HEAP_EDIT, nullptr, 278, 140, 26, 24, 2, true,
     OptionsMember::StringHeapEdit, &MonitorSettings::StringHeapAlarm},
    {OptionsControlKind::StaticText, kOptionsStaticId, L"%", 308, 144, 12, 20, 0, true, OptionsMember::None, nullptr},
}};

// Whether the control exists on this Windows version.
constexpr bool OptionsControlShown(const OptionsControl& control, bool isWin31) {
  return isWin31 || !control.win31Only;
}

// The client area the controls need, in pixels: as far right and down as they reach, plus the margin they keep
// on the left and at the top. The dialog's template gives its size in dialog units, which with the fonts of
// today's systems can come out smaller than the controls' fixed pixel places; the dialog is then widened.
struct OptionsClientSize {
  int width;
  int height;
};
constexpr OptionsClientSize OptionsClientNeeded(bool isWin31) {
  int right = 0;
  int bottom = 0;
  int margin = kOptionsControls[0].x;
  for (const OptionsControl& control : kOptionsControls) {
    if (!OptionsControlShown(control, isWin31)) continue;
    right = control.x + control.w > right ? control.x + control.w : right;
    bottom = control.y + control.h > bottom ? control.y + control.h : bottom;
    margin = control.x < margin ? control.x : margin;
  }
  return {right + margin, bottom + margin};
}

// The Global Mem label on the machine the program runs on, where the threshold is MB.
inline constexpr wchar_t kGlobalMemHostLabel[] = L"Global Mem (M)";

// The control's text when it is made: an edit shows its setting in decimal, every other control its label; the
// Global Mem label names MB on the machine the program runs on (`isModernHost`), KB on a described machine.
std::wstring OptionsInitialText(const OptionsControl& control, const MonitorSettings& settings, bool isModernHost);

// The edits' conversion: leading white space skipped, one optional sign, decimal digits up to the first
// non-digit; no digits gives 0. Digit strings beyond 16 bits wrap (the edits' limits keep every typed value in
// range).
std::int16_t OptionsTextToNumber(std::wstring_view text);

// What the OK response needs from the dialog's window.
class OptionsDialogSide {
 public:
  virtual ~OptionsDialogSide() = default;
  // The edit's text, at most its limit of characters.
  virtual std::wstring ReadEdit(OptionsMember edit) = 0;
  // The check box's state: 1 when checked.
  virtual int ReadCheck(OptionsMember box) = 0;
  // A message box owned by the dialog, caption "Error", an OK button only; returns when it has closed.
  virtual void ShowError(std::wstring_view text) = 0;
  virtual void FocusTestSeconds() = 0;
  virtual void SaveSettings(const MonitorSettings& settings) = 0;
  // The framework's standard OK path: ends the dialog with IDOK when it can close.
  virtual void EndWithOk() = 0;
  // Makes the main window topmost or not.
  virtual void SetMainWindowTopmost(bool topmost) = 0;
};

// The OK response: validates Test Seconds (refusing with a message and the focus back on it), stores every field
// into `settings`, saves, forces a sample, ends the dialog and, on Windows 3.1, applies Float On Top.
void RunOptionsOk(OptionsDialogSide& side, MonitorSettings& settings, ResourceState& state);

}  // namespace galemetr
