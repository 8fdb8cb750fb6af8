// TDialog: a modal dialog on a named template, with the standard OK and Cancel responses.
#include "framework/dialog.h"

#include "framework/application.h"
#include "framework/work_area.h"

namespace galemetr {

TDialog::TDialog(TWindow* parent, const wchar_t* templateName)
    : TWindow(parent, nullptr), TemplateName(templateName ? templateName : L"") {}

int TDialog::Execute() {
  HWND owner = Parent ? Parent->HWindow : nullptr;
  return static_cast<int>(DialogBoxParamW(ProgramInstance(), TemplateName.c_str(), owner, DialogProcedure,
                                          reinterpret_cast<LPARAM>(this)));
}

void TDialog::EndModal(int result) {
  if (HWindow) EndDialog(HWindow, result);
}

const wchar_t* TDialog::GetClassName() const { return L"#32770"; }

void TDialog::SetupWindow() { CreateChildren(); }

bool TDialog::Respond(TMessage& message) { return RespondFrom(*this, Responses, message); }

void TDialog::CmOk(TMessage&) {
  if (CanClose()) EndModal(IDOK);
}

void TDialog::CmCancel(TMessage&) { EndModal(IDCANCEL); }

INT_PTR CALLBACK TDialog::DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return ReceiveDialogMessage(window, message, wParam, lParam);
}

INT_PTR TDialog::ReceiveDialogMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  try {
    if (message == WM_INITDIALOG) return reinterpret_cast<TDialog*>(lParam)->Initialise(window);
    auto* dialog = reinterpret_cast<TDialog*>(GetWindowLongPtrW(window, DWLP_USER));
    if (!dialog) return FALSE;
    TMessage unpacked{window, message, wParam, lParam};
    const bool answered = dialog->Respond(unpacked);
    if (message == WM_NCDESTROY) {
      SetWindowLongPtrW(window, DWLP_USER, 0);
      dialog->WindowDestroyed();
    }
    if (!answered) return FALSE;
    SetWindowLongPtrW(window, DWLP_MSGRESULT, unpacked.Result);
    return TRUE;
  } catch (...) {
    // An exception must never unwind through the dialog manager; the message is left to its default.
    return FALSE;
  }
}

INT_PTR TDialog::Initialise(HWND window) {
  HWindow = window;
  SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(this));
  SetupWindow();
  // Wherever the template and the set-up put it, the whole dialog on its screen.
  KeepInWorkArea(window);
  // TRUE: the dialog manager gives the focus to the first tab-stop control, which set-up has just created.
  return TRUE;
}

}  // namespace galemetr
