// The controls: child windows of the system's classes, placed by their parent's set-up.
#include "framework/controls.h"

namespace galemetr {

// Wraps the system's button, edit and static classes as window objects. Construction only records
// style, position and id in Attr, each derived constructor adding its own style bits to those set
// here; no window exists yet. Create later makes the window from Attr and GetClassName, then calls
// SetupWindow, which can send messages to it.
TControl::TControl(TWindow* parent, int id, const wchar_t* text, int x, int y, int w, int h)
    : TWindow(parent, text) {
  Attr.Style = WS_CHILD | WS_VISIBLE;
  Attr.X = x;
  Attr.Y = y;
  Attr.W = w;
  Attr.H = h;
  Attr.Id = id;
}

void TControl::SetupWindow() {
  // WM_GETFONT gives null when the parent uses the system font; the control then keeps its own
  // default.
  HFONT font = Parent && Parent->HWindow
                   ? reinterpret_cast<HFONT>(SendMessageW(Parent->HWindow, WM_GETFONT, 0, 0))
                   : nullptr;
  if (font) SendMessageW(HWindow, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

TButton::TButton(TWindow* parent, int id, const wchar_t* text, int x, int y, int w, int h, bool isDefault)
    : TControl(parent, id, text, x, y, w, h) {
  Attr.Style |= WS_TABSTOP | WS_GROUP | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
}

const wchar_t* TButton::GetClassName() const { return L"BUTTON"; }

TCheckBox::TCheckBox(TWindow* parent, int id, const wchar_t* text, int x, int y, int w, int h)
    : TControl(parent, id, text, x, y, w, h) {
  Attr.Style |= WS_TABSTOP | BS_AUTOCHECKBOX;
}

// The check state lives in the control's window, not in this object, so the window must exist
// first.
void TCheckBox::Check() { SendMessageW(HWindow, BM_SETCHECK, BST_CHECKED, 0); }

void TCheckBox::Uncheck() { SendMessageW(HWindow, BM_SETCHECK, BST_UNCHECKED, 0); }

int TCheckBox::GetCheck() const { return static_cast<int>(SendMessageW(HWindow, BM_GETCHECK, 0, 0)); }

const wchar_t* TCheckBox::GetClassName() const { return L"BUTTON"; }

TEdit::TEdit(TWindow* parent, int id, const wchar_t* text, int x, int y, int w, int h, int textLimit)
    : TControl(parent, id, text, x, y, w, h), TextLimit(textLimit) {
  Attr.Style |= WS_TABSTOP | WS_BORDER | ES_LEFT | ES_AUTOHSCROLL;
}

std::wstring TEdit::GetText() const {
  if (!HWindow || TextLimit < 1) return {};
  std::wstring text(static_cast<std::size_t>(TextLimit) + 1, L'\0');
  // The count includes the terminating null: with TextLimit 8 the buffer holds 9, at most 8
  // characters are copied, and "abc" returns 3, to which the string is then cut.
  const int length = GetWindowTextW(HWindow, text.data(), TextLimit + 1);
  text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  return text;
}

const wchar_t* TEdit::GetClassName() const { return L"EDIT"; }

void TEdit::SetupWindow() {
  TControl::SetupWindow();
  // The limit is a message to the control, so it can be set only once the window exists.
  SendMessageW(HWindow, EM_LIMITTEXT, static_cast<WPARAM>(TextLimit), 0);
}

TStatic::TStatic(TWindow* parent, int id, const wchar_t* text, int x, int y, int w, int h)
    : TControl(parent, id, text, x, y, w, h) {
  Attr.Style |= WS_GROUP | SS_LEFT;
}

const wchar_t* TStatic::GetClassName() const { return L"STATIC"; }

TGroupBox::TGroupBox(TWindow* parent, int id, const wchar_t* text, int x, int y, int w, int h)
    : TControl(parent, id, text, x, y, w, h) {
  // A group box is a BUTTON told apart by this style; without WS_TABSTOP the Tab key passes it by.
  Attr.Style |= BS_GROUPBOX;
}

const wchar_t* TGroupBox::GetClassName() const { return L"BUTTON"; }

}  // namespace galemetr
