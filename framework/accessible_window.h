// What a window of the program tells a screen reader about its client area, through Active Accessibility: a
// name, a value and a role for the client, and the elements it draws itself (a table's rows, a graph's series).
#pragma once

#include <windows.h>

#include <string>

namespace galemetr {

// Child id 0 (CHILDID_SELF) is the client itself; 1 to AccessibleElementCount() are the elements the window
// draws, which have no window of their own. An empty name or value, or a role of 0, for the client leaves the
// platform's standard answer (the window's text, the client role).
class AccessibleContent {
 public:
  virtual long AccessibleElementCount() const { return 0; }
  virtual std::wstring AccessibleName(long child) const = 0;
  virtual std::wstring AccessibleValue(long child) const = 0;
  virtual long AccessibleRole(long child) const = 0;
  // An element's rectangle in the window's client coordinates.
  virtual RECT AccessibleElementRect(long) const { return {}; }
  // Whether the child windows follow the elements as children (a table's OK button); false where the child
  // windows are part of what the content already says (the LED read-out's digit cells).
  virtual bool ExposesChildWindows() const { return true; }

 protected:
  ~AccessibleContent() = default;
};

// From now on the window's client answers screen readers with the content, which must outlive the window or
// be withdrawn first (WithdrawAccessibleContent); the window's WM_GETOBJECT goes to AnswerAccessibleObject.
void ExposeAccessibleContent(HWND window, const AccessibleContent& content);
void WithdrawAccessibleContent(HWND window);

// WM_GETOBJECT: for the client of a window with content, its object; false (for the default processing) for any
// other object or window.
bool AnswerAccessibleObject(HWND window, WPARAM flags, LPARAM objectId, LRESULT& result);

// Tells screen readers once that the client's value (or an element's) has changed, as for an alarm's onset.
void AnnounceValueChange(HWND window, long child = CHILDID_SELF);

}  // namespace galemetr
