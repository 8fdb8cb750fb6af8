// The main window's five commands by every route (the buttons' notifications, the system menu's items and the
// notification-area icon's menu), and sampling paused while a modal box is open.
#include <gtest/gtest.h>

#include <vector>

#include "app/help.h"
#include "app/monitor_app.h"
#include "display/compose_main_window.h"
#include "display/history_state.h"
#include "display/history_window.h"
#include "display/monitor_view_win.h"
#include "display/monitor_window.h"
#include "display/notification_icon_win.h"
#include "framework/application.h"
#include "framework/controls.h"
#include "resources/resource_ids.h"
#include "sampling/fake_probe.h"
#include "sampling/resource_history.h"
#include "settings/monitor_settings.h"
#include "tests/win/win_test_support.h"
#include "tests/win/window_test_helpers.h"

namespace galemetr::test {
namespace {

constexpr wchar_t kAboutCaption[] = L"About Gustvane GVT";
constexpr wchar_t kOptionsCaption[] = L"GVT Options";
constexpr wchar_t kHelpFailureText[] = L"WINHELP.EXE not found, check path";

// The ways a command reaches the main window.
enum class Route { Button, SystemMenu, NotificationMenu };

const char* RouteName(Route route) {
  switch (route) {
    case Route::Button: return "button";
    case Route::SystemMenu: return "system menu";
    case Route::NotificationMenu: return "notification-area menu";
  }
  return "";
}

// Picks an item of the popup menu that opens on this thread, by the keys a user would press: down to the item,
// then Enter. Works inside the menu's own loop, through a thread timer.
class MenuPicker {
 public:
  explicit MenuPicker(int index) : index_(index) {
    active_ = this;
    timer_ = SetTimer(nullptr, 0, 25, &MenuPicker::Tick);
  }
  ~MenuPicker() {
    KillTimer(nullptr, timer_);
    active_ = nullptr;
  }
  MenuPicker(const MenuPicker&) = delete;
  MenuPicker& operator=(const MenuPicker&) = delete;
  // The texts of the menu's items, read when it opened.
  std::vector<std::wstring> items;

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (!active_ || active_->picked_) return;
    HWND menuWindow = FindWindowW(L"#32768", nullptr);
    if (!menuWindow || !IsWindowVisible(menuWindow)) return;
    HMENU menu = reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
    for (int item = 0; item < GetMenuItemCount(menu); ++item) {
      wchar_t text[64] = L"";
      GetMenuStringW(menu, static_cast<UINT>(item), text, 64, MF_BYPOSITION);
      active_->items.push_back(text);
    }
    active_->picked_ = true;
    for (int step = 0; step <= active_->index_; ++step) PostMessageW(menuWindow, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(menuWindow, WM_KEYDOWN, VK_RETURN, 0);
  }

  static inline MenuPicker* active_ = nullptr;
  int index_;
  UINT_PTR timer_ = 0;
  bool picked_ = false;
};

// The five commands, then a separator and the host's "&Record...".
const std::vector<std::wstring> kNotificationMenuItems = {L"About Gustvane GVT", L"Help", L"History", L"Options",
                                                          L"Quit ",  L"",     L"&Record..."};

// The right button on the icon opens the menu; the item chosen comes to the window as WM_COMMAND once the menu has
// closed, which is dispatched here.
void ChooseFromNotificationMenu(HWND window, UINT id) {
  MenuPicker picker(static_cast<int>(id - CM_ABOUT));
  SendMessageW(window, kNotificationIconMessage, kNotificationIconId, WM_RBUTTONUP);
  EXPECT_EQ(picker.items, kNotificationMenuItems);
  MSG command{};
  ASSERT_TRUE(PeekMessageW(&command, window, WM_COMMAND, WM_COMMAND, PM_REMOVE)) << "the chosen command";
  EXPECT_EQ(command.wParam, id);
  DispatchMessageW(&command);
}

void SendCommand(HWND window, UINT id, Route route) {
  switch (route) {
    case Route::Button: SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); return;
    case Route::SystemMenu: SendMessageW(window, WM_SYSCOMMAND, id, 0); return;
    case Route::NotificationMenu: ChooseFromNotificationMenu(window, id); return;
  }
}

// Records what the help was asked for, and answers as told.
class RecordingHelpOpener : public HelpOpener {
 public:
  explicit RecordingHelpOpener(bool succeeds) : succeeds_(succeeds) {}
  bool Open(HWND owner, HelpTopic topic) override {
    calls.push_back({owner, topic});
    return succeeds_;
  }
  struct Call {
    HWND owner;
    HelpTopic topic;
  };
  std::vector<Call> calls;

 private:
  bool succeeds_;
};

// The main window composed as the program does on a Windows 3.0 machine, with its settings in a temp file.
class CommandsTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    _wputenv_s(L"GALEMETR_INI", ini().wstring().c_str());
    TheResourceState = ResourceState{};
    TheMonitorSettings = MonitorSettings{};
    FakeMachine machine;
    machine.version = 0x0003;
    machine.timeline = {FakeStep{}};
    probe_ = FakeProbe(machine);
    window_ = ComposeMainWindow(L"GVT 1.3", probe_);
    app_.MainWindow = window_;
    ASSERT_TRUE(window_->Create());
    ShowWindow(window_->HWindow, SW_SHOWNORMAL);
    DrainMessages();
  }
  void TearDown() override {
    ReplaceHelpOpener(nullptr);
    if (HistoryOpen) delete HistoryWindow;
    if (window_ && IsWindow(window_->HWindow)) DestroyWindow(window_->HWindow);
    delete window_;
    app_.MainWindow = nullptr;
    _wputenv_s(L"GALEMETR_INI", L"");
    DrainMessages();
    WindowTest::TearDown();
  }

  std::filesystem::path ini() const { return folder_.path() / L"GUSTVANE.INI"; }
  HWND main() const { return window_->HWindow; }

  TempFolder folder_;
  TApplication app_{L"GVT 1.3", GetModuleHandleW(nullptr), nullptr, L"", SW_SHOWNORMAL};
  FakeProbe probe_;
  TMonitorWindow* window_ = nullptr;
};

const Route kRoutes[] = {Route::Button, Route::SystemMenu, Route::NotificationMenu};

TEST_F(CommandsTest, AboutShowsTheBoxModallyOverTheMainWindow) {
  for (Route route : kRoutes) {
    SCOPED_TRACE(RouteName(route));
    ModalDialogWatcher about(kAboutCaption, [](HWND box) { PostMessageW(box, WM_COMMAND, IDOK, 0); });
    SendCommand(main(), CM_ABOUT, route);
    EXPECT_EQ(about.seen(), 1);
    EXPECT_EQ(about.lastOwner(), main());
    EXPECT_TRUE(IsWindowEnabled(main())) << "the main window takes input again once the box is closed";
  }
}

TEST_F(CommandsTest, HelpOpensTheContentsOrSaysItCannotOwnedByTheMainWindow) {
  for (Route route : kRoutes) {
    SCOPED_TRACE(RouteName(route));
    RecordingHelpOpener working(true);
    ReplaceHelpOpener(&working);
    {
      ErrorBoxWatcher errors;
      SendCommand(main(), CM_HELP, route);
      EXPECT_TRUE(errors.boxes().empty());
    }
    ASSERT_EQ(working.calls.size(), 1u);
    EXPECT_EQ(working.calls[0].owner, main());
    EXPECT_EQ(working.calls[0].topic, HelpTopic::Contents);

    RecordingHelpOpener failing(false);
    ReplaceHelpOpener(&failing);
    ErrorBoxWatcher errors;
    SendCommand(main(), CM_HELP, route);
    ASSERT_EQ(errors.boxes().size(), 1u);
    EXPECT_EQ(errors.boxes()[0].text, kHelpFailureText);
    EXPECT_EQ(errors.boxes()[0].owner, main());
    EXPECT_FALSE(errors.boxes()[0].stopIcon);
  }
}

TEST_F(CommandsTest, HistoryOpensOneWindowAndASecondPressFocusesIt) {
  for (Route route : kRoutes) {
    SCOPED_TRACE(RouteName(route));
    SendCommand(main(), CM_HISTORY, route);
    ASSERT_TRUE(HistoryOpen);
    THistoryWindow* first = HistoryWindow;
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(IsWindow(first->HWindow));
    EXPECT_EQ(GetWindow(first->HWindow, GW_OWNER), main());
    UpdateWindow(first->HWindow);  // the first paint makes the OK button
    ASSERT_NE(HistoryOkButton, nullptr);

    SetFocus(main());
    SendCommand(main(), CM_HISTORY, route);
    ASSERT_EQ(HistoryWindow, first) << "no second window";
    ASSERT_NE(HistoryOkButton, nullptr);
    EXPECT_EQ(GetFocus(), HistoryOkButton->HWindow);

    SendMessageW(first->HWindow, WM_COMMAND, MAKEWPARAM(CM_HISTORY_OK, BN_CLICKED), 0);
    DrainMessages();
    EXPECT_FALSE(HistoryOpen);
  }
}

TEST_F(CommandsTest, HistoryFocusesTheWindowItselfBeforeItsButtonExists) {
  SendCommand(main(), CM_HISTORY, Route::Button);
  ASSERT_TRUE(HistoryOpen);
  ValidateRect(HistoryWindow->HWindow, nullptr);  // no first paint yet
  ASSERT_EQ(HistoryOkButton, nullptr);
  SetFocus(main());
  SendCommand(main(), CM_HISTORY, Route::SystemMenu);
  EXPECT_EQ(GetFocus(), HistoryWindow->HWindow);
}

TEST_F(CommandsTest, OptionsRunsTheDialogModally) {
  for (Route route : kRoutes) {
    SCOPED_TRACE(RouteName(route));
    ModalDialogWatcher options(kOptionsCaption, [](HWND dialog) { PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); });
    SendCommand(main(), CM_OPTIONS, route);
    EXPECT_EQ(options.seen(), 1);
    EXPECT_EQ(options.lastOwner(), main());
  }
}

// The WM_CLOSE messages sent to one window, seen by a hook on this thread.
HWND ClosedWindow = nullptr;
int ClosesSeen = 0;
LRESULT CALLBACK CountCloses(int code, WPARAM wParam, LPARAM lParam) {
  const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && sent->message == WM_CLOSE && sent->hwnd == ClosedWindow) ++ClosesSeen;
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(CommandsTest, QuitClosesTheMainWindowThroughItsClosePath) {
  for (Route route : kRoutes) {
    SCOPED_TRACE(RouteName(route));
    if (!IsWindow(main())) {
      delete window_;
      window_ = ComposeMainWindow(L"GVT 1.3", probe_);
      app_.MainWindow = window_;
      ASSERT_TRUE(window_->Create());
    }
    HWND window = main();
    ClosesSeen = 0;
    ClosedWindow = window;
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, CountCloses, nullptr, GetCurrentThreadId());
    SendCommand(window, CM_QUIT, route);
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(ClosesSeen, 1) << "closed through WM_CLOSE";
    EXPECT_FALSE(IsWindow(window));
    MSG quit{};
    EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the run ends";
  }
}

TEST_F(CommandsTest, OtherSystemCommandsKeepTheirDefaultProcessing) {
  SendMessageW(main(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(main()));
  SendMessageW(main(), WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsIconic(main()));
  // Only the whole parameter names a command: 201 with a stray high bit is not About.
  ModalDialogWatcher about(kAboutCaption, [](HWND box) { PostMessageW(box, WM_COMMAND, IDOK, 0); });
  SendMessageW(main(), WM_SYSCOMMAND, 0x10000 | CM_ABOUT, 0);
  EXPECT_EQ(about.seen(), 0);
}

// The sampler's one message reaches the user in a box of its own: no owner, caption "Error", the stop icon.
TEST_F(CommandsTest, TheSamplersMessageIsABoxWithTheStopIconAndNoOwner) {
  WindowMonitorView view(*window_);
  ErrorBoxWatcher errors;
  view.ShowErrorMessage("Could not find Win 3.1 Heaps!", MessageIcon::Stop);
  ASSERT_EQ(errors.boxes().size(), 1u);
  EXPECT_EQ(errors.boxes()[0].text, L"Could not find Win 3.1 Heaps!");
  EXPECT_TRUE(errors.boxes()[0].stopIcon);
  EXPECT_EQ(errors.boxes()[0].owner, nullptr);
}

// What the sampling test's script saw: the samples taken by each step (0 before the first), and the step whose
// condition did not come within kStepBound, if any.
struct SamplingMarks {
  std::uint64_t beforeBox = 0, boxOpened = 0, boxClosing = 0, afterBox = 0;
  bool boxWasOpen = false;
  int step = 0;
  DWORD stepStart = 0;
  const char* timedOut = nullptr;
};
SamplingMarks Marks;

// How long a step waits for its condition on a loaded machine before the test fails by its name, and how long
// the box stays open: many sample intervals of 55 ms, in which a sample would be due if sampling went on.
constexpr DWORD kStepBound = 10000;
constexpr DWORD kBoxOpenFor = 1000;

void NextStep() {
  ++Marks.step;
  Marks.stepStart = GetTickCount();
}

void GiveUp(const char* waitingFor) {
  Marks.timedOut = waitingFor;
  Marks.step = -1;
  PostMessageW(Application->MainWindow->HWindow, WM_CLOSE, 0, 0);
}

// The About box of this thread, not one that another program on the same desktop shows.
HWND OwnAboutBox() {
  for (HWND box = FindWindowExW(nullptr, nullptr, L"#32770", kAboutCaption); box;
       box = FindWindowExW(nullptr, box, L"#32770", kAboutCaption)) {
    if (GetWindowThreadProcessId(box, nullptr) == GetCurrentThreadId()) return box;
  }
  return nullptr;
}

// Run by a thread timer, which fires inside the box's modal loop too; each step waits for what it needs.
void CALLBACK SamplingScript(HWND, UINT, UINT_PTR, DWORD) {
  HWND about = OwnAboutBox();
  const std::uint64_t taken = TheResourceState.SamplesTaken;
  const DWORD waited = GetTickCount() - Marks.stepStart;
  switch (Marks.step) {
    case 0:
      if (taken >= 2) {
        Marks.beforeBox = taken;
        PostMessageW(Application->MainWindow->HWindow, WM_COMMAND, MAKEWPARAM(CM_ABOUT, BN_CLICKED), 0);
        NextStep();
      } else if (waited > kStepBound) {
        GiveUp("two samples before the box");
      }
      break;
    case 1:
      if (about) {
        Marks.boxWasOpen = true;
        Marks.boxOpened = taken;
        NextStep();
      } else if (waited > kStepBound) {
        GiveUp("the About box to open");
      }
      break;
    case 2:
      if (waited < kBoxOpenFor) break;
      Marks.boxClosing = taken;
      if (about) PostMessageW(about, WM_COMMAND, IDOK, 0);
      NextStep();
      break;
    case 3:
      if (taken > Marks.boxClosing) {
        Marks.afterBox = taken;
        PostMessageW(Application->MainWindow->HWindow, WM_CLOSE, 0, 0);
        NextStep();
      } else if (waited > kStepBound) {
        GiveUp("a sample after the box closed");
      }
      break;
    default: break;
  }
}

// The whole program in this process on a fake Windows 3.0 machine sampling at every tick: while the About box is
// open no sample is taken, and sampling resumes once it is closed.
TEST(CommandsSampling, PausesWhileAModalBoxIsOpenAndResumesAfter) {
  UnregisterFrameworkClass(GetModuleHandleW(nullptr));
  TempFolder folder;
  const auto ini = folder.path() / L"GUSTVANE.INI";
  MonitorSettings everyTick{};
  everyTick.TestSeconds = 0;
  SaveSettings(everyTick, ini);
  _wputenv_s(L"GALEMETR_INI", ini.wstring().c_str());
  TheResourceState = ResourceState{};
  FakeMachine machine;
  machine.version = 0x0003;
  machine.timeline = {FakeStep{}};
  machine.clock = FakeClock::Running;
  machine.tickCount = 100000;
  FakeProbe probe(machine);
  TMonitorApp application(L"GVT 1.3", GetModuleHandleW(nullptr), nullptr, L"", SW_SHOWNORMAL, probe);

  Marks = SamplingMarks{};
  Marks.stepStart = GetTickCount();
  const UINT_PTR script = SetTimer(nullptr, 0, 25, SamplingScript);
  DelayedQuit watchdog(std::chrono::seconds(60), kWatchdogStatus);
  application.Run();
  KillTimer(nullptr, script);
  _wputenv_s(L"GALEMETR_INI", L"");

  EXPECT_EQ(application.Status, 0);
  ASSERT_EQ(Marks.timedOut, nullptr) << "no " << Marks.timedOut << " within " << kStepBound << " ms";
  EXPECT_GE(Marks.beforeBox, 2u) << "samples were taken before the box";
  ASSERT_TRUE(Marks.boxWasOpen) << "the About box was open";
  EXPECT_EQ(Marks.boxClosing, Marks.boxOpened) << "no sample while the box was open";
  EXPECT_GT(Marks.afterBox, Marks.boxClosing) << "sampling resumed after the box closed";
  UnregisterFrameworkClass(GetModuleHandleW(nullptr));
}

}  // namespace
}  // namespace galemetr::test
