// The Options dialog's portable logic: the edits' initial texts and number conversion, and the OK steps.
#include "options/options_logic.h"

#include "sampling/floating.h"

namespace galemetr {
namespace {

constexpr std::int16_t kFewestTestSeconds = 1;
constexpr std::int16_t kMostTestSeconds = 60;

constexpr bool IsWhiteSpace(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

constexpr bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

std::int16_t ReadNumber(OptionsDialogSide& side, OptionsMember edit) {
  return OptionsTextToNumber(side.ReadEdit(edit));
}

// A check box's setting is exactly 1 or 0: only the checked state (1) counts as on.
std::int16_t ReadFlag(OptionsDialogSide& side, OptionsMember box) {
  return side.ReadCheck(box) == 1 ? 1 : 0;
}

}  // namespace

std::wstring OptionsInitialText(const OptionsControl& control, const MonitorSettings& settings, bool isModernHost) {
  if (control.kind == OptionsControlKind::Edit && control.setting) {
    return std::to_wstring(settings.*control.setting);
  }
  if (control.member == OptionsMember::GlobalMemLabel && isModernHost) return kGlobalMemHostLabel;
  return control.text ? control.text : L"";
}

std::int16_t OptionsTextToNumber(std::wstring_view text) {
  std::size_t at = 0;
  while (at < text.size() && IsWhiteSpace(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == L'+' || text[at] == L'-')) {
    negative = text[at] == L'-';
    ++at;
  }
  // Unsigned 16-bit arithmetic: a long digit string wraps instead of overflowing.
  std::uint16_t magnitude = 0;
  for (; at < text.size() && IsDigit(text[at]); ++at) {
    magnitude = static_cast<std::uint16_t>(magnitude * 10u + static_cast<unsigned>(text[at] - L'0'));
  }
  const std::uint16_t value = negative ? static_cast<std::uint16_t>(0u - magnitude) : magnitude;
  return static_cast<std::int16_t>(value);
}

void RunOptionsOk(OptionsDialogSide& side, MonitorSettings& settings, ResourceState& state) {
  const std::int16_t testSeconds = ReadNumber(side, OptionsMember::TestSecondsEdit);
  if (testSeconds < kFewestTestSeconds || testSeconds > kMostTestSeconds) {
    side.ShowError(kTestSecondsRefusal);
    side.FocusTestSeconds();
    return;
  }
  settings.TestSeconds = testSeconds;

  // The thresholds take whatever the conversion yields.
  settings.GlobalMemoryAlarm = ReadNumber(side, OptionsMember::GlobalMemEdit);
  settings.GdiHeapAlarm = ReadNumber(side, OptionsMember::GdiHeapEdit);
  settings.UserHeapAlarm = ReadNumber(side, OptionsMember::UserHeapEdit);
  if (state.IsWin31) {
    settings.MenuHeapAlarm = ReadNumber(side, OptionsMember::MenuHeapEdit);
    settings.StringHeapAlarm = ReadNumber(side, OptionsMember::StringHeapEdit);
  }

  settings.AlarmEnabled = ReadFlag(side, OptionsMember::AudibleAlarmBox);
  settings.FloatOnTop = ReadFlag(side, OptionsMember::FloatOnTopBox);
  settings.StartIconic = ReadFlag(side, OptionsMember::StartIconicBox);
  settings.WaveLogo = ReadFlag(side, OptionsMember::WaveLogoBox);

  side.SaveSettings(settings);
  state.ForceSample = 1;
  side.EndWithOk();
  // On a described Windows 3.0 machine the main window raises itself as it goes, reading FloatOnTop then.
  if (FloatsAsTopmost(state)) side.SetMainWindowTopmost(settings.FloatOnTop != 0);
}

}  // namespace galemetr
