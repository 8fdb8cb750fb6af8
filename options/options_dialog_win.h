// TOptionsDialog: the modal dialog that edits the ten settings, its controls made by the program on an empty template.
#pragma once

#include <windows.h>

#include <functional>

#include "framework/controls.h"
#include "framework/dialog.h"
#include "options/options_logic.h"

namespace galemetr {

// Opens the help at the Options dialog's topic, owned by the dialog's window, and tells the user when it cannot.
// Handed in by the application, which owns the help.
using OptionsHelp = std::function<void(HWND dialog)>;

class TOptionsDialog : public TDialog {
 public:
  // The dialog on "GVTOPTNS" with its 20 controls (26 on Windows 3.1), the edits showing the settings in force
  // now; its Help button calls `help`. Run it with the application's ExecDialog, which deletes it afterwards.
  TOptionsDialog(TWindow* parent, OptionsHelp help);
  ~TOptionsDialog() override;

  // Non-owning: the controls are the dialog's children. The menu and string heap edits exist on Windows 3.1 only
  // and are null otherwise.
  TGroupBox* TestEveryGroup = nullptr;
  TGroupBox* ThresholdsGroup = nullptr;
  TGroupBox* OptionSettingsGroup = nullptr;
  TCheckBox* StartIconicBox = nullptr;
  TCheckBox* FloatOnTopBox = nullptr;
  TCheckBox* AudibleAlarmBox = nullptr;
  TCheckBox* WaveLogoBox = nullptr;
  TEdit* TestSecondsEdit = nullptr;
  TEdit* GlobalMemEdit = nullptr;
  TEdit* GdiHeapEdit = nullptr;
  TEdit* UserHeapEdit = nullptr;
  TEdit* MenuHeapEdit = nullptr;
  TEdit* StringHeapEdit = nullptr;

 protected:
  // Creates the controls' windows, then checks the boxes whose settings are on, and widens the dialog where its
  // template came out too small for the controls.
  void SetupWindow() override;
  bool Respond(TMessage& message) override;

  void CmOk(TMessage& message);
  void CmOptionsHelp(TMessage& message);

 private:
  class WindowSide;

  static constexpr TResponse<TOptionsDialog> Responses[] = {
      {OnCommand(kOptionsOkId), &TOptionsDialog::CmOk},
      {OnCommand(CM_OPTIONS_HELP), &TOptionsDialog::CmOptionsHelp},
  };

  void MakeControl(const OptionsControl& control);
  void FitToControls();
  void FitEditsToText();
  // Where the dialog keeps the control a member names; null for a member of another kind.
  TGroupBox** GroupBoxSlot(OptionsMember member);
  TCheckBox** CheckBoxSlot(OptionsMember member);
  TEdit** EditSlot(OptionsMember member);
  TCheckBox* CheckBoxOf(OptionsMember member);
  TEdit* EditOf(OptionsMember member);

  OptionsHelp help_;
};

// Makes a one-line edit box as high as its line of text and its frame, centred on where it stood; nothing for a
// box that is not taller than that.
void FitEditToText(HWND edit);

}  // namespace galemetr
