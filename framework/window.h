// TWindow: a window object joined to its platform window, with its attributes, class, paint, response table,
// child objects, close path and keyboard handler.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "framework/message.h"
#include "framework/response_table.h"

namespace galemetr {

// What CreateWindowEx is given. Id is the control id of a child window, Menu the menu of a top-level one.
struct TWindowAttr {
  DWORD Style = WS_OVERLAPPEDWINDOW;
  DWORD ExStyle = 0;
  int X = CW_USEDEFAULT;
  int Y = CW_USEDEFAULT;
  int W = CW_USEDEFAULT;
  int H = CW_USEDEFAULT;
  int Id = 0;
  HMENU Menu = nullptr;
};

class TWindow {
 public:
  // A window object with a parent joins the parent's child list; the parent's destructor deletes it. Objects
  // are made with new: closing a window that is not the main window deletes its object.
  TWindow(TWindow* parent, const wchar_t* title);
  virtual ~TWindow();
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;

  // Creates the platform window (registering the program's one class first when it is not yet registered),
  // then, inside the creation, SetupWindow creates the child windows. False when the platform refuses.
  bool Create();

  // Fills the class record with the framework's defaults: redraw on size changes, arrow cursor, the framework's
  // window procedure and class name, the default (white) background, the default application icon, no menu.
  // Called once per run, for the first window created: every window of the program shares that class.
  virtual void GetWindowClass(WNDCLASSW& windowClass);

  // Draws the window; called from WM_PAINT between BeginPaint and EndPaint. Draws nothing by default.
  virtual void Paint(HDC dc, PAINTSTRUCT& paintInfo);

  // Asked by WM_CLOSE before the window is destroyed; true by default.
  virtual bool CanClose();

  // The close path: when CanClose agrees, the main window's platform window is destroyed (which ends the run);
  // any other window is destroyed and its object deleted.
  void CloseWindow();
  // Destroys the platform window and deletes this object.
  void ShutDownWindow();

  // Marks the window as a keyboard-handler window: while it is active the message loop gives its child
  // controls the keyboard interface of a dialog box, and the focus it had is given back at each activation.
  void EnableKBHandler();

  // The platform's default processing of the message, its result stored in the message.
  virtual void DefWndProc(TMessage& message);

  const std::vector<TWindow*>& Children() const { return children_; }

  TWindowAttr Attr;
  std::wstring Title;
  TWindow* const Parent;
  HWND HWindow = nullptr;

  // The window procedure of the framework's class.
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  // The class the window is made of: the framework's own, or a system class for controls.
  virtual const wchar_t* GetClassName() const;

  // Runs once the platform window exists: creates the child windows in construction order and, for a
  // keyboard-handler window, remembers the first tab-stop child as the one to focus at the next activation.
  virtual void SetupWindow();
  void CreateChildren();

  // Offers the message to the response tables, most derived first; false when no entry answers it.
  virtual bool Respond(TMessage& message);

  // The platform window has gone: forget it and the child windows that went with it.
  void WindowDestroyed();

  void WMCreate(TMessage& message);
  void WMPaint(TMessage& message);
  void WMClose(TMessage& message);
  void WMDestroy(TMessage& message);
  void WMActivate(TMessage& message);
  // Screen readers ask for the client's object: a window with accessible content answers with it.
  void WMGetObject(TMessage& message);

 private:
  static constexpr TResponse<TWindow> Responses[] = {
      {OnMessage(WM_CREATE), &TWindow::WMCreate},   {OnMessage(WM_PAINT), &TWindow::WMPaint},
      {OnMessage(WM_CLOSE), &TWindow::WMClose},     {OnMessage(WM_DESTROY), &TWindow::WMDestroy},
      {OnMessage(WM_ACTIVATE), &TWindow::WMActivate},
      {OnMessage(WM_GETOBJECT), &TWindow::WMGetObject},
  };

  static LRESULT ReceiveMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
  static TWindow* JoinAtCreation(HWND window, LPARAM createParams);
  LRESULT HandleMessage(TMessage& message);
  bool UsesFrameworkClass() const;
  bool IsMainWindow() const;
  void RegisterFrameworkClass();
  void RememberFirstTabStop();
  void RemoveChild(TWindow* child);
  void DeleteChildren();

  std::vector<TWindow*> children_;
  // CreateWindowEx has returned this window: only then does destroying the main window end the run.
  bool created_ = false;
  bool kbHandler_ = false;
  // The child control to give the focus to at the next activation of a keyboard-handler window.
  HWND focusChild_ = nullptr;
};

}  // namespace galemetr
