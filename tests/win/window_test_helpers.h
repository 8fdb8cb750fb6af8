// Helpers for the Windows tests of windows: a fixture that starts each test without the program's window class,
// a watcher that records and closes "Error" message boxes, and a thread that posts the quit message later.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <shellapi.h>

#include "display/notification_icon_win.h"
#include "framework/window_class.h"

namespace galemetr::test {

// Each test registers the one window class anew with its first window, as the program does at start, and
// leaves no message behind for the next (a stray WM_QUIT would end the next test's loops at once).
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { UnregisterFrameworkClass(GetModuleHandleW(nullptr)); }
  void TearDown() override {
    DrainMessages();
    UnregisterFrameworkClass(GetModuleHandleW(nullptr));
  }

  // Dispatches whatever is in the queue, the quit message included, without waiting.
  static void DrainMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
};

// Whether the real shell holds an icon of the window's (of this process or another): only an icon it has can be
// modified.
inline bool ShellHasIcon(HWND window) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = window;
  data.uID = kNotificationIconId;
  return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

// Whether the taskbar of Wine's desktop shows a button for the window, as the user would see it. Its buttons are
// children of "Shell_TrayWnd" whose control id is the window's handle; the shell brings them up to date when a
// top-level window is made or destroyed, so one is made and destroyed first and the shell given time to follow.
inline bool TaskbarShowsButtonFor(HWND window) {
  HWND tray = FindWindowW(L"Shell_TrayWnd", nullptr);
  if (!tray) return false;
  DestroyWindow(CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
  const auto shown = [&] {
    for (HWND button = FindWindowExW(tray, nullptr, L"Button", nullptr); button;
         button = FindWindowExW(tray, button, L"Button", nullptr)) {
      if (IsWindowVisible(button) && GetWindowLongPtrW(button, GWLP_ID) == reinterpret_cast<LONG_PTR>(window)) {
        return true;
      }
    }
    return false;
  };
  // The shell hears of the new window through a posted notice: up to a second for it to follow.
  const DWORD start = GetTickCount();
  bool seen = shown();
  while (GetTickCount() - start < 1000) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    seen = shown();
  }
  return seen;
}

// What an "Error" message box showed.
struct SeenErrorBox {
  std::wstring text;
  bool stopIcon = false;
  HWND owner = nullptr;
  bool okOnly = false;  // an OK button and no other
};

// While it exists, every message box captioned "Error" that opens on this thread is recorded and closed with
// its OK button. Works inside the box's own modal loop, through a thread timer.
class ErrorBoxWatcher {
 public:
  ErrorBoxWatcher() {
    active_ = this;
    timer_ = SetTimer(nullptr, 0, 25, &ErrorBoxWatcher::Tick);
  }
  ~ErrorBoxWatcher() {
    KillTimer(nullptr, timer_);
    active_ = nullptr;
  }
  ErrorBoxWatcher(const ErrorBoxWatcher&) = delete;
  ErrorBoxWatcher& operator=(const ErrorBoxWatcher&) = delete;

  const std::vector<SeenErrorBox>& boxes() const { return boxes_; }
  std::vector<std::wstring> texts() const {
    std::vector<std::wstring> texts;
    for (const SeenErrorBox& box : boxes_) texts.push_back(box.text);
    return texts;
  }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (!active_) return;
    HWND box = FindWindowW(L"#32770", L"Error");
    if (!box || active_->seen_.count(box)) return;
    active_->seen_.insert(box);
    SeenErrorBox seen;
    wchar_t text[512] = L"";
    // A message box shows its text in the static control with id 0xFFFF.
    GetDlgItemTextW(box, 0xFFFF, text, 512);
    seen.text = text;
    seen.stopIcon = ShownIcon(box) == LoadIconW(nullptr, IDI_HAND);
    seen.owner = GetWindow(box, GW_OWNER);
    seen.okOnly = GetDlgItem(box, IDOK) && !GetDlgItem(box, IDCANCEL) && !GetDlgItem(box, IDYES) &&
                  !GetDlgItem(box, IDNO) && !GetDlgItem(box, IDRETRY) && !GetDlgItem(box, IDABORT);
    active_->boxes_.push_back(seen);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  }

  // The icon of the box's icon control, null when it shows none.
  static HICON ShownIcon(HWND box) {
    HICON icon = nullptr;
    EnumChildWindows(
        box,
        [](HWND child, LPARAM found) -> BOOL {
          wchar_t className[16] = L"";
          GetClassNameW(child, className, 16);
          if (lstrcmpiW(className, L"Static") != 0 || (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) {
            return TRUE;
          }
          *reinterpret_cast<HICON*>(found) = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&icon));
    return icon;
  }

  static inline ErrorBoxWatcher* active_ = nullptr;
  UINT_PTR timer_ = 0;
  std::set<HWND> seen_;
  std::vector<SeenErrorBox> boxes_;
};

// While it exists, every dialog with the given caption that opens on this thread is counted and, once it is
// shown, handed to the action (a script that drives it, or closes it) exactly once. Works inside the dialog's own
// modal loop, and inside the loops of message boxes the action opens, through a thread timer.
class ModalDialogWatcher {
 public:
  ModalDialogWatcher(const wchar_t* caption, std::function<void(HWND)> action)
      : caption_(caption), action_(std::move(action)) {
    active_ = this;
    timer_ = SetTimer(nullptr, 0, 25, &ModalDialogWatcher::Tick);
  }
  ~ModalDialogWatcher() {
    KillTimer(nullptr, timer_);
    active_ = nullptr;
  }
  ModalDialogWatcher(const ModalDialogWatcher&) = delete;
  ModalDialogWatcher& operator=(const ModalDialogWatcher&) = delete;

  int seen() const { return static_cast<int>(seen_.size()); }
  HWND lastOwner() const { return lastOwner_; }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (!active_) return;
    HWND dialog = FindWindowW(L"#32770", active_->caption_);
    if (!dialog || !IsWindowVisible(dialog) || active_->seen_.count(dialog)) return;
    active_->seen_.insert(dialog);
    active_->lastOwner_ = GetWindow(dialog, GW_OWNER);
    active_->action_(dialog);
  }

  static inline ModalDialogWatcher* active_ = nullptr;
  const wchar_t* caption_;
  std::function<void(HWND)> action_;
  UINT_PTR timer_ = 0;
  std::set<HWND> seen_;
  HWND lastOwner_ = nullptr;
};

// Posts WM_QUIT with the given parameter to the constructing thread after a delay, unless destroyed first.
// Also serves as a watchdog, so that a failing test ends its message loop instead of hanging the runner.
class DelayedQuit {
 public:
  DelayedQuit(std::chrono::milliseconds delay, WPARAM code) : threadId_(GetCurrentThreadId()) {
    thread_ = std::thread([this, delay, code] {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!cancelled_.wait_for(lock, delay, [this] { return cancel_; })) {
        PostThreadMessageW(threadId_, WM_QUIT, code, 0);
      }
    });
  }
  ~DelayedQuit() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      cancel_ = true;
    }
    cancelled_.notify_all();
    thread_.join();
  }
  DelayedQuit(const DelayedQuit&) = delete;
  DelayedQuit& operator=(const DelayedQuit&) = delete;

 private:
  DWORD threadId_;
  std::mutex mutex_;
  std::condition_variable cancelled_;
  bool cancel_ = false;
  std::thread thread_;
};

// How many more pens can be made before the platform refuses, up to a limit; all of them deleted again.
inline int PensStillAvailable(int limit) {
  std::vector<HPEN> pens;
  pens.reserve(static_cast<std::size_t>(limit));
  for (int i = 0; i < limit; ++i) {
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(i & 0xFF, 0, 0));
    if (!pen) break;
    pens.push_back(pen);
  }
  for (HPEN pen : pens) DeleteObject(pen);
  return static_cast<int>(pens.size());
}

// The objects of this process: the platform's count where it has one, else the room left in the handle table
// (negated, so that a leak makes the figure grow either way).
inline int GdiObjectsInUse() {
  const DWORD count = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  if (count != 0) return static_cast<int>(count);
  return -PensStillAvailable(200000);
}

// Whether the icon has not been destroyed.
inline bool IconExists(HICON icon) {
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return false;
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return true;
}

// The watchdog's quit parameter: a test that sees it as the status knows its loop did not end by itself.
inline constexpr WPARAM kWatchdogStatus = 99;

}  // namespace galemetr::test
