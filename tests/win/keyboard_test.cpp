// Everything without a mouse, through the message loop's own keyboard path: Space and Enter press a button, Esc
// closes a secondary window and leaves the main window, Alt+Space opens the system menu, and the notification
// icon's keyboard notifications of a version-4 shell.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/help_text_window.h"
#include "display/compose_main_window.h"
#include "display/history_window.h"
#include "display/main_window_state.h"
#include "display/monitor_window.h"
#include "display/notification_icon_win.h"
#include "display/process_window.h"
#include "framework/application.h"
#include "framework/controls.h"
#include "resources/resource_ids.h"
#include "tests/win/main_window_fixture.h"
#include "tests/win/running_program.h"
#include "tests/win/win_test_support.h"

namespace galemetr::test {
namespace {

// The application whose message loop the keys go through, one message at a time as its loop takes them.
class KeyLoop : public TApplication {
 public:
  using TApplication::TApplication;
  void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) continue;
      if (!ProcessAppMsg(message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
    }
  }
};

// A key pressed and let go on the window with the focus, as the keyboard posts it; with Alt, as system keys.
void PressKey(WORD key, bool alt = false) {
  HWND target = GetFocus();
  const LPARAM down = 1 | (alt ? (1 << 29) : 0);
  PostMessageW(target, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, down);
  PostMessageW(target, alt ? WM_SYSKEYUP : WM_KEYUP, key, down | (1u << 30) | (1u << 31));
}

// The popup menu windows (the system menu, a context menu) visible at one moment inside a menu's own loop, which
// a thread timer then ends.
struct MenuSeen {
  static inline HWND menu = nullptr;
  static inline RECT place{};
  static void CALLBACK Look(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND found = FindWindowW(L"#32768", nullptr);
    if (found && IsWindowVisible(found)) {
      menu = found;
      GetWindowRect(found, &place);
    }
    KillTimer(nullptr, timer);
    EndMenu();
  }
  MenuSeen() {
    menu = nullptr;
    timer = SetTimer(nullptr, 0, 200, &Look);
  }
  ~MenuSeen() { KillTimer(nullptr, timer); }
  UINT_PTR timer;
};

class KeyboardTest : public MainWindowFixture {
 protected:
  void TearDown() override {
    if (window_ && IsWindow(window_->HWindow)) DestroyWindow(window_->HWindow);
    app_.MainWindow = nullptr;
    MainWindowFixture::TearDown();
  }

  // The main window on a machine of today, shown and active, its first paint done.
  void ShowActive() {
    ShowOnScenario(app_, kLeakyHostScenario);
    SetForegroundWindow(window_->HWindow);
    app_.Pump();
    ASSERT_EQ(GetFocus(), HistoryButton->HWindow) << "the first paint focuses Hist";
  }

  HWND Find(const wchar_t* caption) const { return FindWindowW(nullptr, caption); }

  // The help window of a machine of today over the active main window, itself made active; null on a failure.
  HWND ShowHelpActive() {
    ShowActive();
    if (HasFatalFailure()) return nullptr;
    if (!ShowHelpText(window_->HWindow, (RunnerFolder() / L"GALEMETR.HTM").wstring(), HelpTopic::Contents,
                      HelpTextRole::OwnHelp)) {
      ADD_FAILURE() << "the help window could not be made";
      return nullptr;
    }
    app_.Pump();
    HWND help = Find(kHelpTextCaption);
    if (!help) {
      ADD_FAILURE() << "no help window";
      return nullptr;
    }
    SetForegroundWindow(help);
    app_.Pump();
    return help;
  }

  KeyLoop app_{L"GVT 1.3", GetModuleHandleW(nullptr), nullptr, L"", SW_SHOWNORMAL};
};

// Space presses the focused button (Hist opens the history), Esc closes the history and the processes' window,
// and the main window stays at an Esc of its own.
TEST_F(KeyboardTest, SpacePressesEscClosesSecondaryWindowsOnly) {
  ShowActive();
  PressKey(VK_SPACE);
  app_.Pump();
  HWND history = Find(L"Resource Usage History");
  ASSERT_NE(history, nullptr) << "Space on Hist";
  SetForegroundWindow(history);
  app_.Pump();
  ASSERT_TRUE(IsChild(history, GetFocus())) << "the history's OK has the focus";
  PressKey(VK_ESCAPE);
  app_.Pump();
  EXPECT_FALSE(IsWindow(history)) << "Esc closes the history";

  SendMessageW(window_->HWindow, WM_SYSCOMMAND, CM_PROCESSES, 0);
  app_.Pump();
  ASSERT_NE(ProcessWindow, nullptr);
  HWND processes = ProcessWindow->HWindow;
  SetForegroundWindow(processes);
  app_.Pump();
  PressKey(VK_ESCAPE);
  app_.Pump();
  EXPECT_FALSE(IsWindow(processes)) << "Esc closes the processes' window";

  SetForegroundWindow(window_->HWindow);
  SetFocus(HistoryButton->HWindow);
  PressKey(VK_ESCAPE);
  app_.Pump();
  EXPECT_TRUE(IsWindowVisible(window_->HWindow)) << "Esc leaves the main window";
  EXPECT_EQ(Find(L"Resource Usage History"), nullptr);
}

// Tab and Shift+Tab walk the buttons both ways, wrapping at the ends (Shift held in the thread's key state, which
// the dialog keyboard reads).
TEST_F(KeyboardTest, TabAndShiftTabWalkTheButtonsBothWays) {
  ShowActive();
  const auto walk = [&](bool shift) {
    BYTE keys[256]{};
    GetKeyboardState(keys);
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
    PressKey(VK_TAB);
    app_.Pump();
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
    return GetFocus();
  };
  EXPECT_EQ(walk(true), HelpButton->HWindow);
  EXPECT_EQ(walk(true), AboutButton->HWindow);
  EXPECT_EQ(walk(true), QuitButton->HWindow) << "wraps to the last";
  EXPECT_EQ(walk(false), AboutButton->HWindow) << "wraps to the first";
  EXPECT_EQ(walk(false), HelpButton->HWindow);
}

// The help window of a machine of today closes at Esc from its text as the others do.
TEST_F(KeyboardTest, EscClosesTheHelpTextWindow) {
  HWND help = nullptr;
  ASSERT_NO_FATAL_FAILURE(help = ShowHelpActive());
  ASSERT_NE(help, nullptr);
  ASSERT_TRUE(IsChild(help, GetFocus())) << "the text has the focus";
  PressKey(VK_ESCAPE);
  app_.Pump();
  EXPECT_FALSE(IsWindow(help));
  EXPECT_TRUE(IsWindow(window_->HWindow));
}

// Tab moves the help window's focus from its text to "Open in &Browser" and round again, as in a dialog box.
TEST_F(KeyboardTest, TabReachesTheHelpWindowsButton) {
  HWND help = nullptr;
  ASSERT_NO_FATAL_FAILURE(help = ShowHelpActive());
  ASSERT_NE(help, nullptr);
  HWND text = GetFocus();
  ASSERT_TRUE(IsChild(help, text)) << "the text has the focus";
  PressKey(VK_TAB);
  app_.Pump();
  wchar_t label[32] = L"";
  GetWindowTextW(GetFocus(), label, 32);
  EXPECT_STREQ(label, kOpenInBrowserText);
  PressKey(VK_TAB);
  app_.Pump();
  EXPECT_EQ(GetFocus(), text) << "wraps to the text";
  EXPECT_TRUE(IsWindow(help));
  DestroyWindow(help);
  app_.Pump();
}

// Enter presses the default button: in the history window its OK, which closes it.
TEST_F(KeyboardTest, EnterPressesTheDefaultButton) {
  ShowActive();
  SendMessageW(window_->HWindow, WM_COMMAND, CM_HISTORY, 0);
  app_.Pump();
  HWND history = Find(L"Resource Usage History");
  ASSERT_NE(history, nullptr);
  SetForegroundWindow(history);
  app_.Pump();
  PressKey(VK_RETURN);
  app_.Pump();
  EXPECT_FALSE(IsWindow(history));
}

// Alt+Space opens the window's system menu at the window, from a button with the focus.
TEST_F(KeyboardTest, AltSpaceOpensTheSystemMenu) {
  ShowActive();
  MenuSeen seen;
  PressKey(VK_SPACE, true);
  app_.Pump();
  ASSERT_NE(MenuSeen::menu, nullptr) << "no menu opened";
  RECT window{};
  GetWindowRect(window_->HWindow, &window);
  EXPECT_LT(std::abs(MenuSeen::place.left - window.left), 40) << "the menu opens at the window's corner";
}

// A version-4 shell tells a keyboard selection (Win+B, the arrows, Enter) and the menu key itself: the hidden
// window comes back, and the menu opens at the icon's place given with the message. The right button's own
// message, which such a shell sends before its context menu, opens no second menu.
TEST_F(KeyboardTest, TheNotificationIconsKeyboardNotifications) {
  ShowActive();
  ASSERT_TRUE(TheNotificationIcon.Shown());
  ASSERT_TRUE(TheNotificationIcon.TellsSelections()) << "Wine's shell takes version 4";
  ShowWindow(window_->HWindow, SW_MINIMIZE);
  app_.Pump();
  ASSERT_FALSE(IsWindowVisible(window_->HWindow)) << "minimised into the notification area";
  SendMessageW(window_->HWindow, kNotificationIconMessage, MAKEWPARAM(700, 580),
               MAKELPARAM(NIN_KEYSELECT, kNotificationIconId));
  app_.Pump();
  EXPECT_TRUE(IsWindowVisible(window_->HWindow));
  EXPECT_FALSE(IsIconic(window_->HWindow));

  {
    MenuSeen seen;
    SendMessageW(window_->HWindow, kNotificationIconMessage, MAKEWPARAM(300, 400),
                 MAKELPARAM(WM_CONTEXTMENU, kNotificationIconId));
    ASSERT_NE(MenuSeen::menu, nullptr) << "no menu for the menu key";
    EXPECT_EQ(MenuSeen::place.left, 300);
    EXPECT_EQ(MenuSeen::place.bottom, 400) << "above the icon's place";
  }
  app_.Pump();
  {
    MenuSeen seen;
    SendMessageW(window_->HWindow, kNotificationIconMessage, MAKEWPARAM(300, 400),
                 MAKELPARAM(WM_RBUTTONUP, kNotificationIconId));
    EXPECT_EQ(MenuSeen::menu, nullptr) << "a second menu after the right button";
  }
}

}  // namespace
}  // namespace galemetr::test
