// TOptionsDialog: the modal dialog that edits the ten settings, its controls made by the program on an empty template.
#include "options/options_dialog_win.h"

#include <algorithm>
#include <string>
#include <utility>

#include "framework/application.h"
#include "display/display_font.h"
#include "display/window_scale_win.h"
#include "resources/resource_ids.h"
#include "sampling/resource_state.h"
#include "settings/monitor_settings.h"
#include "settings/settings_path.h"

namespace galemetr {

// Builds the options dialog from the table kOptionsControls and hands its OK to RunOptionsOk. The
// constructor makes the controls with their initial texts and keeps pointers to some of them
// through the slot functions; SetupWindow then sets the check marks, the font and the window's
// size. On OK, a WindowSide lends the dialog, the settings file and the main window to
// RunOptionsOk for that one response. The ids must equal IDOK and IDCANCEL because Windows itself
// sends these two for Enter and Esc in a dialog.
static_assert(kOptionsOkId == IDOK && kOptionsCancelId == IDCANCEL);

// The OK response's view of the dialog: its controls through the member pointers, its message box and focus,
// the settings file, the framework's OK path and the main window's topmost state.
class TOptionsDialog::WindowSide final : public OptionsDialogSide {
 public:
  // Holds references only: CmOk makes it on its stack, and it must not outlive that call.
  WindowSide(TOptionsDialog& dialog, TMessage& message) : dialog_(dialog), message_(message) {}

  std::wstring ReadEdit(OptionsMember edit) override {
    const TEdit* control = dialog_.EditOf(edit);
    return control ? control->GetText() : std::wstring();
  }
  int ReadCheck(OptionsMember box) override {
    const TCheckBox* control = dialog_.CheckBoxOf(box);
    return control ? control->GetCheck() : 0;
  }
  void ShowError(std::wstring_view text) override {
    MessageBoxW(dialog_.HWindow, std::wstring(text).c_str(), kOptionsErrorCaption, MB_OK);
  }
  void FocusTestSeconds() override {
    if (dialog_.TestSecondsEdit) SetFocus(dialog_.TestSecondsEdit->HWindow);
  }
  void SaveSettings(const MonitorSettings& settings) override {
    const std::filesystem::path file = SettingsFilePath();
    const SaveResult saved = galemetr::SaveSettings(settings, file);
    if (!saved) ShowError(SaveFailureMessage(file, saved));
  }
  void EndWithOk() override { dialog_.TDialog::CmOk(message_); }
  void SetMainWindowTopmost(bool topmost) override {
    if (!Application || !Application->MainWindow || !Application->MainWindow->HWindow) return;
    SetWindowPos(Application->MainWindow->HWindow, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE);
  }

 private:
  TOptionsDialog& dialog_;
  TMessage& message_;
};

TOptionsDialog::TOptionsDialog(TWindow* parent, OptionsHelp help)
    : TDialog(parent, GALEMETR_WIDE(IDD_OPTIONS)), help_(std::move(help)) {
  const bool isWin31 = TheResourceState.IsWin31 != 0;
  for (const OptionsControl& control : kOptionsControls) {
    // A control left out here is never made, so nothing is stored in its slot.
    if (OptionsControlShown(control, isWin31)) MakeControl(control);
  }
}

TOptionsDialog::~TOptionsDialog() = default;

void TOptionsDialog::SetupWindow() {
  TDialog::SetupWindow();
  if (TheMonitorSettings.AlarmEnabled) AudibleAlarmBox->Check();
  if (TheMonitorSettings.FloatOnTop) FloatOnTopBox->Check();
  if (TheMonitorSettings.StartIconic) StartIconicBox->Check();
  if (TheMonitorSettings.WaveLogo) WaveLogoBox->Check();
  // Above factor 1 the template's font would be a bitmap face stretched: the controls' texts in an outline one.
  const int factor = PixelScaleOf(Parent ? Parent->HWindow : nullptr);
  if (factor > 1) GiveChildrenFont(*this, DialogFontAt(factor));
  FitEditsToText();
  FitToControls();
}

// The layout's boxes are taller than their line of text at every factor, and a one-line edit draws its text at
// the top of its box: each box is made as high as its text and its frame, centred on the layout's place.
void TOptionsDialog::FitEditsToText() {
  for (TEdit* edit : {TestSecondsEdit, GlobalMemEdit, GdiHeapEdit, UserHeapEdit, MenuHeapEdit, StringHeapEdit}) {
    if (edit && edit->HWindow) FitEditToText(edit->HWindow);
  }
}

namespace {

// The height of a line in the edit's font.
int LineHeightOf(HWND edit) {
  HDC dc = GetDC(edit);
  if (!dc) return 0;
  HGDIOBJ before = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  const BOOL measured = GetTextMetricsW(dc, &metrics);
  SelectObject(dc, before);
  ReleaseDC(edit, dc);
  return measured ? metrics.tmHeight : 0;
}

}  // namespace

void FitEditToText(HWND edit) {
  HWND parent = GetParent(edit);
  RECT frame{};
  RECT client{};
  RECT text{};
  GetWindowRect(edit, &frame);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&frame), 2);
  GetClientRect(edit, &client);
  SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text));
  const int line = LineHeightOf(edit);
  const int slot = frame.bottom - frame.top;
  // The window's border on both edges, and the control's own margin above its text and as much below it.
  const int border = slot - client.bottom;
  const int height = line + 2 * text.top + border;
  if (line <= 0 || height >= slot) return;
  SetWindowPos(edit, nullptr, frame.left, frame.top + (slot - height) / 2, frame.right - frame.left, height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// Only ever enlarges the window, each direction on its own. A layout of 300 by 200 at factor 2
// needs 600 by 400; a client area of 640 by 380 then becomes 640 by 400.
void TOptionsDialog::FitToControls() {
  const OptionsClientSize layout = OptionsClientNeeded(TheResourceState.IsWin31 != 0);
  const int factor = PixelScaleOf(Parent ? Parent->HWindow : nullptr);
  const OptionsClientSize needed{layout.width * factor, layout.height * factor};
  RECT client{};
  GetClientRect(HWindow, &client);
  // A client rectangle starts at 0,0, so its right and bottom are its width and height.
  if (client.right >= needed.width && client.bottom >= needed.height) return;
  RECT frame{0, 0, std::max<int>(client.right, needed.width), std::max<int>(client.bottom, needed.height)};
  // Turns the wanted client area into the outer size SetWindowPos expects, by adding the border
  // and caption of the window's own styles; FALSE stands for no menu bar.
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(HWindow, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongW(HWindow, GWL_EXSTYLE)));
  SetWindowPos(HWindow, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool TOptionsDialog::Respond(TMessage& message) {
  // The dialog's own responses go first; the base class sees only a message they did not take.
  return RespondFrom(*this, Responses, message) || TDialog::Respond(message);
}

// Does not close the dialog itself: that happens only if RunOptionsOk calls EndWithOk, which
// passes this same message on.
void TOptionsDialog::CmOk(TMessage& message) {
  WindowSide side(*this, message);
  RunOptionsOk(side, TheMonitorSettings, TheResourceState);
}

void TOptionsDialog::CmOptionsHelp(TMessage&) {
  if (help_) help_(HWindow);
}

// Runs in the constructor, before the dialog has a window, so the scale comes from the parent. At
// factor 2 a control at x 10 with width 50 is made at 20 with width 100.
void TOptionsDialog::MakeControl(const OptionsControl& control) {
  const std::wstring text = OptionsInitialText(control, TheMonitorSettings, TheResourceState.IsModernHost != 0);
  const int id = control.id;
  // At the factor of the window the dialog opens over.
  const int factor = PixelScaleOf(Parent ? Parent->HWindow : nullptr);
  const int x = control.x * factor;
  const int y = control.y * factor;
  const int w = control.w * factor;
  const int h = control.h * factor;
  switch (control.kind) {
    case OptionsControlKind::PushButton:
      // All three buttons carry the default-button style, Cancel and Help included.
      new TButton(this, id, text.c_str(), x, y, w, h, true);
      return;
    case OptionsControlKind::GroupBox: {
      auto* group = new TGroupBox(this, id, text.c_str(), x, y, w, h);
      // A group without a slot is still made; just no pointer to it is kept.
      if (TGroupBox** slot = GroupBoxSlot(control.member)) *slot = group;
      return;
    }
    case OptionsControlKind::CheckBox: {
      auto* box = new TCheckBox(this, id, text.c_str(), x, y, w, h);
      if (TCheckBox** slot = CheckBoxSlot(control.member)) *slot = box;
      return;
    }
    case OptionsControlKind::Edit: {
      auto* edit = new TEdit(this, id, text.c_str(), x, y, w, h, control.limit);
      if (TEdit** slot = EditSlot(control.member)) *slot = edit;
      return;
    }
    case OptionsControlKind::StaticText:
      new TStatic(this, id, text.c_str(), x, y, w, h);
      return;
  }
}

// Gives the address of the pointer, not its value, so that MakeControl can store the new control
// through it. Null means the member is not a group box; the two functions below do the same for
// their kinds.
TGroupBox** TOptionsDialog::GroupBoxSlot(OptionsMember member) {
  switch (member) {
    case OptionsMember::TestEveryGroup: return &TestEveryGroup;
    case OptionsMember::ThresholdsGroup: return &ThresholdsGroup;
    case OptionsMember::OptionSettingsGroup: return &OptionSettingsGroup;
    default: return nullptr;
  }
}

TCheckBox** TOptionsDialog::CheckBoxSlot(OptionsMember member) {
  switch (member) {
    case OptionsMember::StartIconicBox: return &StartIconicBox;
    case OptionsMember::FloatOnTopBox: return &FloatOnTopBox;
    case OptionsMember::AudibleAlarmBox: return &AudibleAlarmBox;
    case OptionsMember::WaveLogoBox: return &WaveLogoBox;
    default: return nullptr;
  }
}

TEdit** TOptionsDialog::EditSlot(OptionsMember member) {
  switch (member) {
    case OptionsMember::TestSecondsEdit: return &TestSecondsEdit;
    case OptionsMember::GlobalMemEdit: return &GlobalMemEdit;
    case OptionsMember::GdiHeapEdit: return &GdiHeapEdit;
    case OptionsMember::UserHeapEdit: return &UserHeapEdit;
    case OptionsMember::MenuHeapEdit: return &MenuHeapEdit;
    case OptionsMember::StringHeapEdit: return &StringHeapEdit;
    default: return nullptr;
  }
}

// Null has two causes, a member that is no check box and a box that was not made; callers treat
// both alike.
TCheckBox* TOptionsDialog::CheckBoxOf(OptionsMember member) {
  TCheckBox** slot = CheckBoxSlot(member);
  return slot ? *slot : nullptr;
}

TEdit* TOptionsDialog::EditOf(OptionsMember member) {
  TEdit** slot = EditSlot(member);
  return slot ? *slot : nullptr;
}

}  // namespace galemetr
