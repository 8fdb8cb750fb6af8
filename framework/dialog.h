// TDialog: a modal dialog on a named template, with the standard OK and Cancel responses.
#pragma once

#include <windows.h>

#include <string>

#include "framework/window.h"

namespace galemetr {

class TDialog : public TWindow {
 public:
  // The dialog on the template of that name in the program's module. Child control objects constructed with the
  // dialog as parent get their windows when the dialog is set up.
  TDialog(TWindow* parent, const wchar_t* templateName);

  // Runs the dialog modally, owned by the parent's window; returns the result it was ended with, or -1 when the
  // dialog could not be made. Usually reached through the application's ExecDialog.
  int Execute();
  // Ends the modal run with that result.
  void EndModal(int result);

  const std::wstring TemplateName;

 protected:
  // The dialog manager's class; a dialog's window is made by Execute, not by Create.
  const wchar_t* GetClassName() const override;

  // Creates the child controls' windows; runs when the dialog receives WM_INITDIALOG.
  void SetupWindow() override;

  // The dialog's table is searched instead of TWindow's, whose close, paint and activation responses the dialog
  // manager provides for a dialog; unanswered messages go to the dialog manager.
  bool Respond(TMessage& message) override;

  // OK ends the dialog with IDOK when CanClose agrees; Cancel (also Escape and Close) ends it with IDCANCEL.
  void CmOk(TMessage& message);
  void CmCancel(TMessage& message);

 private:
  static constexpr TResponse<TDialog> Responses[] = {
      {OnCommand(IDOK), &TDialog::CmOk},
      {OnCommand(IDCANCEL), &TDialog::CmCancel},
  };

  static INT_PTR CALLBACK DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static INT_PTR ReceiveDialogMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
  INT_PTR Initialise(HWND window);
};

}  // namespace galemetr
