// TWindow: a window object joined to its platform window, with its attributes, class, paint, response table,
// child objects, close path and keyboard handler.
#include "framework/window.h"

#include <algorithm>
#include <cwchar>

#include "framework/accessible_window.h"
#include "framework/application.h"
#include "framework/gdi_scoped.h"
#include "framework/window_class.h"

namespace galemetr {

TWindow::TWindow(TWindow* parent, const wchar_t* title) : Title(title ? title : L""), Parent(parent) {
  if (Parent) Parent->children_.push_back(this);
}

TWindow::~TWindow() {
  DeleteChildren();
  if (HWindow && IsWindow(HWindow)) {
    // Detach first: the messages of the destruction must not reach an object that is half gone. The class is
    // asked of the window itself: in a destructor the virtual GetClassName is already TWindow's.
    wchar_t className[64] = L"";
    ::GetClassNameW(HWindow, className, 64);
    if (std::wcscmp(className, kFrameworkClassName) == 0) SetWindowLongPtrW(HWindow, GWLP_USERDATA, 0);
    DestroyWindow(HWindow);
  }
  if (Parent) Parent->RemoveChild(this);
  if (Application && Application->KBHandlerWnd == this) Application->KBHandlerWnd = nullptr;
}

bool TWindow::Create() {
  if (HWindow) return true;
  if (UsesFrameworkClass() && !IsFrameworkClassRegistered(ProgramInstance())) RegisterFrameworkClass();
  HWND parentWindow = Parent ? Parent->HWindow : nullptr;
  HMENU menuOrId = (Attr.Style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(Attr.Id)) : Attr.Menu;
  HWND created = CreateWindowExW(Attr.ExStyle, GetClassName(), Title.c_str(), Attr.Style, Attr.X, Attr.Y, Attr.W,
                                 Attr.H, parentWindow, menuOrId, ProgramInstance(), this);
  if (!created) return false;
  HWindow = created;
  created_ = true;
  // A window of a system class never passes through our procedure, so its set-up runs here.
  if (!UsesFrameworkClass()) SetupWindow();
  return true;
}

void TWindow::GetWindowClass(WNDCLASSW& windowClass) {
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = WindowProcedure;
  windowClass.cbClsExtra = 0;
  windowClass.cbWndExtra = 0;
  windowClass.hInstance = ProgramInstance();
  windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
  windowClass.lpszMenuName = nullptr;
  windowClass.lpszClassName = kFrameworkClassName;
}

void TWindow::Paint(HDC, PAINTSTRUCT&) {}

bool TWindow::CanClose() { return true; }

void TWindow::CloseWindow() {
  if (!CanClose()) return;
  if (IsMainWindow()) {
    DestroyWindow(HWindow);
  } else {
    ShutDownWindow();
  }
}

void TWindow::ShutDownWindow() {
  if (HWindow) DestroyWindow(HWindow);
  delete this;
}

void TWindow::EnableKBHandler() { kbHandler_ = true; }

void TWindow::DefWndProc(TMessage& message) {
  message.Result = DefWindowProcW(message.Window, message.Message, message.WParam, message.LParam);
}

LRESULT CALLBACK TWindow::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return ReceiveMessage(window, message, wParam, lParam);
}

const wchar_t* TWindow::GetClassName() const { return kFrameworkClassName; }

void TWindow::SetupWindow() {
  CreateChildren();
  if (kbHandler_) RememberFirstTabStop();
}

void TWindow::CreateChildren() {
  // The results are not examined: a child that cannot be made is simply missing. Iterate over a copy, since a
  // child's set-up may construct further children of this window.
  const std::vector<TWindow*> children = children_;
  for (TWindow* child : children) {
    if (!child->HWindow) child->Create();
  }
}

bool TWindow::Respond(TMessage& message) { return RespondFrom(*this, Responses, message); }

void TWindow::WindowDestroyed() {
  HWindow = nullptr;
  for (TWindow* child : children_) {
    if (child->HWindow && !IsWindow(child->HWindow)) child->HWindow = nullptr;
  }
}

void TWindow::WMCreate(TMessage& message) {
  SetupWindow();
  message.Result = 0;
}

void TWindow::WMPaint(TMessage&) {
  ScopedPaint paint(HWindow);
  Paint(paint.dc(), paint.info());
}

void TWindow::WMClose(TMessage&) { CloseWindow(); }

void TWindow::WMDestroy(TMessage& message) {
  WithdrawAccessibleContent(HWindow);
  if (IsMainWindow() && created_) PostQuitMessage(Application->Status);
  DefWndProc(message);
}

void TWindow::WMGetObject(TMessage& message) {
  if (!AnswerAccessibleObject(HWindow, message.WParam, message.LParam, message.Result)) DefWndProc(message);
}

void TWindow::WMActivate(TMessage& message) {
  if (!kbHandler_) {
    DefWndProc(message);
    return;
  }
  const bool activated = LOWORD(message.WParam) != WA_INACTIVE;
  const bool minimised = HIWORD(message.WParam) != 0;
  if (!activated) {
    HWND focus = GetFocus();
    if (focus && IsChild(HWindow, focus)) focusChild_ = focus;
    if (Application && Application->KBHandlerWnd == this) Application->SetKBHandler(nullptr);
    DefWndProc(message);
    return;
  }
  if (Application) Application->SetKBHandler(this);
  if (!minimised && focusChild_ && IsWindow(focusChild_)) {
    SetFocus(focusChild_);
    return;
  }
  DefWndProc(message);
}

LRESULT TWindow::ReceiveMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  try {
    TWindow* object = message == WM_NCCREATE
                          ? JoinAtCreation(window, lParam)
                          : reinterpret_cast<TWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!object) return DefWindowProcW(window, message, wParam, lParam);
    TMessage unpacked{window, message, wParam, lParam};
    const LRESULT result = object->HandleMessage(unpacked);
    if (message == WM_NCDESTROY) {
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      object->WindowDestroyed();
    }
    return result;
  } catch (...) {
    // An exception must never unwind through the system's frames; the message counts as answered with 0.
    return 0;
  }
}

TWindow* TWindow::JoinAtCreation(HWND window, LPARAM createParams) {
  const auto* create = reinterpret_cast<const CREATESTRUCTW*>(createParams);
  auto* object = static_cast<TWindow*>(create->lpCreateParams);
  if (!object) return nullptr;
  object->HWindow = window;
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
  return object;
}

LRESULT TWindow::HandleMessage(TMessage& message) {
  // A response may delete this object (the close path does): after Respond only the message is used.
  if (!Respond(message)) DefWndProc(message);
  return message.Result;
}

bool TWindow::UsesFrameworkClass() const { return std::wcscmp(GetClassName(), kFrameworkClassName) == 0; }

bool TWindow::IsMainWindow() const { return Application && Application->MainWindow == this; }

void TWindow::RegisterFrameworkClass() {
  WNDCLASSW windowClass{};
  GetWindowClass(windowClass);
  RegisterClassW(&windowClass);
}

void TWindow::RememberFirstTabStop() {
  for (TWindow* child : children_) {
    if (child->HWindow && (GetWindowLongPtrW(child->HWindow, GWL_STYLE) & WS_TABSTOP)) {
      focusChild_ = child->HWindow;
      return;
    }
  }
}

void TWindow::RemoveChild(TWindow* child) {
  children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

void TWindow::DeleteChildren() {
  while (!children_.empty()) delete children_.front();
}

}  // namespace galemetr
