// TApplication: the one application object, its run sequence, message loop with the idle hook, window creation,
// modal dialogs and keyboard handler.
#include "framework/application.h"

#include <cwchar>

#include <string>

#include "framework/dialog.h"
#include "framework/error_report.h"
#include "framework/message_wait.h"
#include "framework/window.h"

namespace galemetr {

// Takes a Win32 program from start to quit through one object, which window objects reach by this
// global pointer. Run calls the overridable initialisation steps with Status as the gate: a
// non-zero value skips what remains and is reported instead. The loop offers each message to the
// keyboard-handler window before normal dispatch and idles when the queue is empty. Destroying the
// main window's platform window posts the quit message that ends the loop.
TApplication* Application = nullptr;

HINSTANCE ProgramInstance() { return Application ? Application->hInstance : GetModuleHandleW(nullptr); }

TApplication::TApplication(const wchar_t* name, HINSTANCE instance, HINSTANCE prevInstance,
                           const wchar_t* cmdLine, int cmdShow)
    : Name(name),
      hInstance(instance),
      hPrevInstance(prevInstance),
      CmdLine(cmdLine),
      nCmdShow(static_cast<std::int16_t>(cmdShow)) {
  Application = this;
}

TApplication::~TApplication() {
  // The window's destructor still reads Application to clear KBHandlerWnd, so the pointer is reset
  // only afterwards.
  delete MainWindow;
  if (Application == this) Application = nullptr;
}

void TApplication::Run() {
  if (!hPrevInstance) InitApplication();
  if (Status == 0) InitInstance();
  if (Status == 0) {
    MessageLoop();
  } else {
    ReportStatus();
  }
}

void TApplication::InitApplication() {}

void TApplication::InitInstance() {
  InitMainWindow();
  // MainWindow is already set while the window is being created, so messages arriving then
  // recognise it; on failure the deleted object's pointer is replaced by null, which the
  // destructor can delete harmlessly.
  MainWindow = MakeWindow(MainWindow);
  if (!MainWindow) {
    Status = kStatusInvalidMainWindow;
    return;
  }
  ShowWindow(MainWindow->HWindow, nCmdShow);
}

void TApplication::InitMainWindow() { MainWindow = new TWindow(nullptr, Name); }

void TApplication::IdleAction() {}

DWORD TApplication::IdleWaitMilliseconds() { return INFINITE; }

TWindow* TApplication::MakeWindow(TWindow* window) {
  if (!window) return nullptr;
  if (window->Create()) return window;
  const std::wstring what = window->Title.empty() ? L"a window" : L"the window \"" + window->Title + L"\"";
  ReportFrameworkError(std::wstring(Name) + L" could not create " + what + L".");
  delete window;
  return nullptr;
}

int TApplication::ExecDialog(TDialog* dialog) {
  if (!dialog) return -1;
  const int result = dialog->Execute();
  delete dialog;
  // -1 stands for failure, so a dialog that ends itself with -1 is reported too.
  if (result == -1) ReportFrameworkError(std::wstring(Name) + L" could not open a dialog box.");
  return result;
}

void TApplication::SetKBHandler(TWindow* window) { KBHandlerWnd = window; }

namespace {

// A secondary window of the program: a top-level window with an owner (History, the processes' window, the help
// window) that is not a dialog box, which answers its keys itself. Null for anything else; the main window has no
// owner.
HWND SecondaryWindowOf(HWND window) {
  HWND top = window ? GetAncestor(window, GA_ROOT) : nullptr;
  if (!top || !GetWindow(top, GW_OWNER)) return nullptr;
  wchar_t className[8] = L"";
  GetClassNameW(top, className, 8);
  return std::wcscmp(className, L"#32770") == 0 ? nullptr : top;
}

// Esc in a secondary window closes it, as it closes a dialog box.
bool ClosedByEscape(const MSG& message) {
  if (message.message != WM_KEYDOWN || message.wParam != VK_ESCAPE) return false;
  HWND top = SecondaryWindowOf(message.hwnd);
  if (!top) return false;
  PostMessageW(top, WM_CLOSE, 0, 0);
  return true;
}

// Tab and Shift+Tab in a secondary window that is not the keyboard handler (the help window) move the focus through
// its tab stops, as in a dialog box.
bool MovedByTab(const MSG& message) {
  if (message.message != WM_KEYDOWN || message.wParam != VK_TAB) return false;
  HWND top = SecondaryWindowOf(message.hwnd);
  HWND next = top ? GetNextDlgTabItem(top, message.hwnd, GetKeyState(VK_SHIFT) < 0) : nullptr;
  if (!next || next == message.hwnd) return false;
  SetFocus(next);
  return true;
}

}  // namespace

bool TApplication::ProcessAppMsg(MSG& message) {
  if (ClosedByEscape(message)) return true;
  const bool handler = KBHandlerWnd && KBHandlerWnd->HWindow && IsWindow(KBHandlerWnd->HWindow);
  if (handler && IsDialogMessageW(KBHandlerWnd->HWindow, &message) != FALSE) return true;
  return MovedByTab(message);
}

void TApplication::MessageLoop() {
  MSG message{};
  for (;;) {
    if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) break;
      if (!ProcessAppMsg(message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
    } else {
      IdleAction();
      // In the waiting build, a wait of 50 repeats IdleAction about every 50 ms while no message
      // comes.
      WaitForInputOrTimeout(IdleWaitMilliseconds());
    }
  }
  // The parameter is narrowed to 16 bits: 40000 would become -25536.
  Status = static_cast<std::int16_t>(message.wParam);
}

void TApplication::ReportStatus() {
  const std::wstring status = std::to_wstring(Status);
  if (Status == kStatusInvalidMainWindow) {
    ReportFrameworkError(std::wstring(Name) + L" could not create its main window (status " + status + L").");
  } else {
    ReportFrameworkError(std::wstring(Name) + L" could not start (status " + status + L").");
  }
}

}  // namespace galemetr
