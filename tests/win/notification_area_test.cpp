// The notification-area icon on the machine the program runs on, in Wine's own notification area: its face and
// tooltip, handed only when they change; the balloon at an alarm's onset; the window leaving the taskbar and
// coming back; the system menu's "&Tray Icon"; the icon added again for a new taskbar; and the window kept in the
// taskbar where no notification area takes the icon.
#include <windows.h>

#include <shellapi.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/monitor_app.h"
#include "display/compose_main_window.h"
#include "display/live_icon.h"
#include "display/monitor_view_win.h"
#include "display/led_counter.h"
#include "display/main_window_state.h"
#include "display/monitor_window.h"
#include "display/notification_icon_win.h"
#include "framework/application.h"
#include "resources/resource_ids.h"
#include "sampling/fake_probe.h"
#include "sampling/host_probe_win.h"
#include "sampling/resource_history.h"
#include "sampling/sampling_cycle.h"
#include "settings/monitor_settings.h"
#include "tests/win/described_gui_objects.h"
#include "tests/win/main_window_fixture.h"
#include "tests/win/pixel_canvas.h"
#include "tests/win/running_program.h"
#include "tests/win/window_test_helpers.h"
#include "tools/gdi_handle_table.h"

namespace galemetr::test {
namespace {

// What one call handed to the shell, and its answer.
struct HandedCall {
  DWORD message = 0;
  UINT flags = 0;
  HWND window = nullptr;
  UINT id = 0;
  UINT callbackMessage = 0;
  std::wstring tip;
  std::wstring balloonTitle;
  std::wstring balloonText;
  // The icon's pixels, top-down rows, as 0x00RRGGBB; empty without NIF_ICON.
  int iconSize = 0;
  std::vector<COLORREF> icon;
  HICON iconHandle = nullptr;
  bool answered = false;
};

std::vector<HandedCall> Handed;
// While set, the call answers as a system without a notification area does, and nothing reaches the shell.
bool NoNotificationArea = false;
// While set, the shell refuses every change to an icon, as a shell does before its TaskbarCreated.
bool RefuseModify = false;

// An icon's colour picture as the platform's colours, top row first; its side in `size`.
std::vector<COLORREF> PixelsOf(HICON icon, int& size) {
  std::vector<COLORREF> pixels;
  for (const std::uint32_t bits : IconColourBits(icon)) {
    pixels.push_back(RGB((bits >> 16) & 0xFF, (bits >> 8) & 0xFF, bits & 0xFF));
  }
  size = 0;
  while (size * size < static_cast<int>(pixels.size())) ++size;
  return pixels;
}

// Records the call, then hands it to the real shell.
BOOL RecordAndHandOn(DWORD message, NOTIFYICONDATAW* data) {
  HandedCall call;
  call.message = message;
  call.flags = data->uFlags;
  call.window = data->hWnd;
  call.id = data->uID;
  call.callbackMessage = data->uCallbackMessage;
  if (data->uFlags & NIF_TIP) call.tip = data->szTip;
  if (data->uFlags & NIF_INFO) {
    call.balloonTitle = data->szInfoTitle;
    call.balloonText = data->szInfo;
  }
  if (data->uFlags & NIF_ICON) {
    call.icon = PixelsOf(data->hIcon, call.iconSize);
    call.iconHandle = data->hIcon;
  }
  call.answered = !NoNotificationArea && !(RefuseModify && message == NIM_MODIFY) && Shell_NotifyIconW(message, data);
  Handed.push_back(call);
  return call.answered ? TRUE : FALSE;
}

std::vector<HandedCall> CallsOf(DWORD message) {
  std::vector<HandedCall> calls;
  for (const HandedCall& call : Handed) {
    if (call.message == message) calls.push_back(call);
  }
  return calls;
}


// The described machine: 16 GB of memory and 16 GB of page file, 22,981 MB of the commit free (30 % used).
MEMORYSTATUSEX DescribedMemory;
BOOL WINAPI ReadDescribedMemory(LPMEMORYSTATUSEX status) {
  *status = DescribedMemory;
  return TRUE;
}


class NotificationAreaTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    Handed.clear();
    NoNotificationArea = false;
    RefuseModify = false;
    ReplaceNotifyIconCall(&RecordAndHandOn);
    DescribedMemory = {};
    DescribedMemory.dwLength = sizeof(DescribedMemory);
    DescribedMemory.ullTotalPhys = 16ull << 30;
    DescribedMemory.ullTotalPageFile = 32ull << 30;
    DescribedMemory.ullAvailPageFile = 22981ull << 20;
    DescribedMemory.ullAvailPhys = 8ull << 30;
    // explorer.exe at half its GDI quota is the tighter limit (50 %); USER is the session's 800 of 65,536 (2 %).
    objects_.session = {12000, 800};
    objects_.processes = {{88, "idle.exe", 40, 3}, {1234, "explorer.exe", 5000, 7}};
  }
  void TearDown() override {
    if (window_ && IsWindow(window_->HWindow)) DestroyWindow(window_->HWindow);
    app_.MainWindow = nullptr;
    ReplaceNotifyIconCall(nullptr);
    MainWindowFixture::TearDown();
  }

  // The main window on the host probe, as the program makes it, then its first sample.
  void BuildAndSample() {
    window_ = ComposeMainWindow(L"GVT 1.3", probe_);
    app_.MainWindow = window_;
    ASSERT_TRUE(window_->Create());
    ExtendSystemMenu(window_->HWindow);
    view_ = WindowMonitorView(*window_);
    Sample();
  }
  void Sample() {
    const SamplingCycle cycle{TheResourceState, TheMonitorSettings, TheResourceHistory, probe_, view_, entry_,
                              noHistoryWindow_};
    TheResourceState.ForceSample = 1;
    IdleAction(cycle);
  }
  HWND main() const { return window_->HWindow; }
  std::string IniText() const {
    std::ifstream in(folder_.path() / L"GUSTVANE.INI", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  UINT TrayIconItemState() const { return GetMenuState(GetSystemMenu(main(), FALSE), CM_TRAY_ICON, MF_BYCOMMAND); }

  DescribedGuiObjects objects_;
  HostProbe probe_{objects_, &ReadDescribedMemory};
  TApplication app_{L"GVT 1.3", GetModuleHandleW(nullptr), nullptr, L"", SW_SHOWNORMAL};
  WindowMonitorView view_;
  GLOBALENTRY entry_;
  HistoryRepaintSink* noHistoryWindow_ = nullptr;
};

// Whether a picture of `size` x `size` pixels shows anywhere in the window, as the screen has it.
bool WindowShows(HWND window, const std::vector<COLORREF>& picture, int size) {
  RECT client{};
  GetClientRect(window, &client);
  if (client.right < size || client.bottom < size) return false;
  PixelCanvas screen(client.right, client.bottom);
  HDC dc = GetDC(window);
  BitBlt(screen.dc(), 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
  ReleaseDC(window, dc);
  const auto sameAt = [&](int left, int top) {
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        if (screen.At(left + x, top + y) != picture[static_cast<std::size_t>(y * size + x)]) return false;
      }
    }
    return true;
  };
  for (int top = 0; top + size <= client.bottom; ++top) {
    for (int left = 0; left + size <= client.right; ++left) {
      if (sameAt(left, top)) return true;
    }
  }
  return false;
}

TEST_F(NotificationAreaTest, TheIconShowsTheSmallFaceAndTheTooltipEveryFigure) {
  BuildAndSample();
  ASSERT_EQ(TheResourceState.IsModernHost, 1);
  const std::vector<HandedCall> adds = CallsOf(NIM_ADD);
  ASSERT_EQ(adds.size(), 1u);
  EXPECT_EQ(adds[0].window, main());
  EXPECT_EQ(adds[0].id, kNotificationIconId);
  EXPECT_EQ(adds[0].flags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP)) << "no GUID";
  EXPECT_EQ(adds[0].callbackMessage, kNotificationIconMessage);
  EXPECT_TRUE(adds[0].answered) << "Wine's notification area took it";
  EXPECT_EQ(adds[0].tip, L"GVT 1.3") << "no figures before the first sample";

  // The first sample: "50" on GDI's green in black digits 2 pixels a cell, 10 high from row 6.
  const std::vector<HandedCall> modifies = CallsOf(NIM_MODIFY);
  ASSERT_EQ(modifies.size(), 1u);
  const HandedCall& shown = modifies[0];
  EXPECT_EQ(shown.flags, static_cast<UINT>(NIF_ICON | NIF_TIP | NIF_SHOWTIP)) << "the tooltip asked for at version 4";
  EXPECT_EQ(shown.tip, L"Memory 30% (22,981 MB free) \u00B7 GDI 50% \u00B7 User 2%");
  ASSERT_EQ(shown.iconSize, 16);
  struct Pixel {
    int x, y;
    COLORREF colour;
  };
  const Pixel pixels[] = {
      {0, 0, kGreen},  {15, 15, kGreen},  // the patch
      {1, 6, kBlack},  {6, 7, kBlack},    // the 5's top bar
      {1, 8, kBlack},  {3, 8, kGreen},    // its upper left side, and the open right
      {8, 6, kGreen},                     // the gap
      {9, 6, kGreen},  {11, 6, kBlack},  {12, 7, kBlack},  // the 0's round top
      {0, 5, kGreen},  {7, 2, kGreen},    // no bell: no alarm stands
  };
  for (const Pixel& p : pixels) {
    SCOPED_TRACE(testing::Message() << "(" << p.x << "," << p.y << ")");
    EXPECT_EQ(shown.icon[static_cast<std::size_t>(p.y * 16 + p.x)], p.colour);
  }

  // And Wine's notification area shows that picture.
  HWND tray = FindWindowW(L"Shell_TrayWnd", nullptr);
  ASSERT_NE(tray, nullptr);
  bool seen = false;
  for (DWORD start = GetTickCount(); !seen && GetTickCount() - start < 3000; Sleep(50)) {
    seen = IsWindowVisible(tray) && WindowShows(tray, shown.icon, 16);
  }
  EXPECT_TRUE(seen) << "the face in the notification area";
}

// Moved to a 192-DPI screen, the window hands the shell its icon again at the small icon's 32 pixels there: the
// 16-pixel face with every pixel doubled.
TEST_F(NotificationAreaTest, AtTwiceTheDpiTheIconIsTheSmallFaceDoubled) {
  BuildAndSample();
  const std::vector<HandedCall> before = CallsOf(NIM_MODIFY);
  ASSERT_FALSE(before.empty());
  const HandedCall single = before.back();
  ASSERT_EQ(single.iconSize, 16);
  Handed.clear();
  RECT suggested{100, 75, 800, 700};
  SendMessageW(main(), WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&suggested));
  std::vector<HandedCall> withIcon;
  for (const HandedCall& call : Handed) {
    if (call.flags & NIF_ICON) withIcon.push_back(call);
  }
  // Added again: the shell, which has the icon, refuses the add and takes the modification.
  ASSERT_FALSE(withIcon.empty());
  const HandedCall& doubled = withIcon.back();
  EXPECT_TRUE(doubled.answered);
  ASSERT_EQ(doubled.iconSize, 32);
  int differing = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      differing += doubled.icon[static_cast<std::size_t>(y * 32 + x)] !=
                           single.icon[static_cast<std::size_t>((y / 2) * 16 + x / 2)]
                       ? 1
                       : 0;
    }
  }
  EXPECT_EQ(differing, 0);
}

TEST_F(NotificationAreaTest, TheFaceAndTheTooltipAreHandedOnlyWhenTheyChange) {
  BuildAndSample();
  ShowWindow(main(), SW_MINIMIZE);  // the pose waves at every sample now: the small face has none
  Handed.clear();
  Sample();
  Sample();
  EXPECT_TRUE(Handed.empty()) << "the same figures twice";

  // The tooltip's amount only: the shell shows the tooltip under the pointer alone, so it waits for the pointer.
  DescribedMemory.ullAvailPageFile = 22980ull << 20;
  Sample();
  EXPECT_TRUE(Handed.empty());
  SendMessageW(main(), kNotificationIconMessage, kNotificationIconId, WM_MOUSEMOVE);
  ASSERT_EQ(Handed.size(), 1u);
  EXPECT_EQ(Handed[0].flags, static_cast<UINT>(NIF_TIP | NIF_SHOWTIP));
  EXPECT_EQ(Handed[0].tip, L"Memory 30% (22,980 MB free) \u00B7 GDI 50% \u00B7 User 2%");
  // While the pointer rests there, each new amount is handed at its sample, and only a new one.
  Handed.clear();
  SendMessageW(main(), kNotificationIconMessage, kNotificationIconId, WM_MOUSEMOVE);
  Sample();
  EXPECT_TRUE(Handed.empty());
  DescribedMemory.ullAvailPageFile = 22979ull << 20;
  Sample();
  ASSERT_EQ(Handed.size(), 1u);
  EXPECT_EQ(Handed[0].flags, static_cast<UINT>(NIF_TIP | NIF_SHOWTIP));
  EXPECT_EQ(Handed[0].tip, L"Memory 30% (22,979 MB free) \u00B7 GDI 50% \u00B7 User 2%");

  objects_.processes[1].gdi = 6000;  // 60 %: a new face and a new tooltip
  Handed.clear();
  Sample();
  ASSERT_EQ(Handed.size(), 1u);
  EXPECT_EQ(Handed[0].flags, static_cast<UINT>(NIF_ICON | NIF_TIP | NIF_SHOWTIP));
  EXPECT_EQ(Handed[0].tip, L"Memory 30% (22,979 MB free) \u00B7 GDI 60% \u00B7 User 2%") << "the latest";
  ASSERT_EQ(Handed[0].iconSize, 16);
  EXPECT_EQ(Handed[0].icon[6 * 16 + 11], kBlack) << "the 6's top";
  EXPECT_EQ(Handed[0].icon[6 * 16 + 1], kBlack);
}

// While the window itself shows the figures, a new figure on the icon waits 30 s from the last face handed (by the
// sample's tick, edge and one past); the bell does not wait, and a window that is minimised gets the figure at once.
TEST_F(NotificationAreaTest, WhileTheWindowIsShownANewFigureWaitsThirtySecondsButTheBellDoesNot) {
  BuildAndSample();
  ShowWindow(main(), SW_SHOWNORMAL);
  DrainMessages();
  ResourceState state = TheResourceState;
  const std::uint32_t start = state.LastSampleTick;
  Handed.clear();
  state.GdiPercent = 60;
  for (const std::uint32_t after : {1000u, 29999u}) {
    state.LastSampleTick = start + after;
    TheNotificationIcon.Refresh(state);
  }
  EXPECT_TRUE(Handed.empty()) << "the figure waits while the window shows it";
  state.LastSampleTick = start + 30000;
  TheNotificationIcon.Refresh(state);
  ASSERT_EQ(Handed.size(), 1u);
  EXPECT_EQ(Handed[0].flags, static_cast<UINT>(NIF_ICON | NIF_TIP | NIF_SHOWTIP));
  EXPECT_EQ(Handed[0].icon[6 * 16 + 11], kBlack) << "the 6's top";

  // An alarm: the bell is handed at the next sample.
  Handed.clear();
  state.LastSampleTick += 1000;
  state.AlarmActive = 1;
  TheNotificationIcon.Refresh(state);
  ASSERT_EQ(Handed.size(), 1u);
  EXPECT_EQ(Handed[0].flags, static_cast<UINT>(NIF_ICON | NIF_TIP | NIF_SHOWTIP));

  // A figure that waits is handed as soon as the window is minimised.
  Handed.clear();
  state.LastSampleTick += 1000;
  state.GdiPercent = 70;
  TheResourceState = state;
  TheNotificationIcon.Refresh(state);
  EXPECT_TRUE(Handed.empty());
  ShowWindow(main(), SW_MINIMIZE);
  DrainMessages();
  ASSERT_EQ(CallsOf(NIM_MODIFY).size(), 1u);
  EXPECT_EQ(CallsOf(NIM_MODIFY)[0].flags, static_cast<UINT>(NIF_ICON | NIF_TIP | NIF_SHOWTIP));
}

TEST_F(NotificationAreaTest, OneBalloonWhenAnAlarmStartsToStandAndAgainOnlyAfterItCleared) {
  TheMonitorSettings = MonitorSettings{};
  BuildAndSample();  // GDI 50 %: under the default 80 %
  struct Step {
    std::uint32_t explorerGdi;
    bool balloon;
  };
  const Step steps[] = {{8500, true}, {8600, false}, {1000, false}, {9000, true}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.explorerGdi);
    Handed.clear();
    objects_.processes[1].gdi = step.explorerGdi;
    Sample();
    const std::vector<HandedCall> balloons = [] {
      std::vector<HandedCall> found;
      for (const HandedCall& call : Handed) {
        if (call.flags & NIF_INFO) found.push_back(call);
      }
      return found;
    }();
    ASSERT_EQ(balloons.size(), step.balloon ? 1u : 0u);
    if (!step.balloon) continue;
    EXPECT_EQ(balloons[0].flags, static_cast<UINT>(NIF_INFO)) << "a balloon of its own";
    EXPECT_EQ(balloons[0].balloonTitle, L"Running low: GDI");
    // The process that is the limit is named (its counts are flat: no forecast).
    EXPECT_EQ(balloons[0].balloonText, step.explorerGdi == 8500
                                           ? L"GDI 85% used (explorer.exe: 8,500 of 10,000 GDI objects)"
                                           : L"GDI 90% used (explorer.exe: 9,000 of 10,000 GDI objects)");
    EXPECT_TRUE(balloons[0].answered);
  }
}

TEST_F(NotificationAreaTest, MinimisedTheWindowLeavesTheTaskbarAndAClickBringsItBack) {
  BuildAndSample();
  ShowWindow(main(), SW_SHOWNORMAL);
  ShowWindow(main(), SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(main()));
  EXPECT_FALSE(IsWindowVisible(main())) << "no taskbar button";

  SendMessageW(main(), kNotificationIconMessage, kNotificationIconId, WM_LBUTTONUP);
  EXPECT_TRUE(IsWindowVisible(main()));
  EXPECT_FALSE(IsIconic(main()));
  EXPECT_EQ(GetForegroundWindow(), main());

  // A click while it is shown raises it.
  HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                               nullptr, nullptr);
  SetForegroundWindow(other);
  SendMessageW(main(), kNotificationIconMessage, kNotificationIconId, WM_LBUTTONUP);
  EXPECT_EQ(GetForegroundWindow(), main());
  DestroyWindow(other);

  // Other mouse messages do nothing.
  ShowWindow(main(), SW_MINIMIZE);
  SendMessageW(main(), kNotificationIconMessage, kNotificationIconId, WM_MOUSEMOVE);
  SendMessageW(main(), kNotificationIconMessage, kNotificationIconId, WM_LBUTTONDOWN);
  EXPECT_FALSE(IsWindowVisible(main()));
}

// Hidden, the window shows its own icons nowhere: they are not remade at every sample, and it shows the latest
// figure once it is brought back.
TEST_F(NotificationAreaTest, TheHiddenWindowsOwnIconsAreMadeWhenItShowsAgain) {
  BuildAndSample();
  ShowWindow(main(), SW_MINIMIZE);
  ASSERT_FALSE(IsWindowVisible(main()));
  const auto smallIcon = [this] { return reinterpret_cast<HICON>(SendMessageW(main(), WM_GETICON, ICON_SMALL, 0)); };
  HICON hidden = smallIcon();
  objects_.processes[1].gdi = 6000;  // 60 %
  Sample();
  Sample();
  EXPECT_EQ(smallIcon(), hidden);

  SendMessageW(main(), kNotificationIconMessage, kNotificationIconId, WM_LBUTTONUP);
  ASSERT_NE(smallIcon(), hidden);
  int size = 0;
  const std::vector<COLORREF> shown = PixelsOf(smallIcon(), size);
  ASSERT_EQ(size, 16);
  EXPECT_EQ(shown[6 * 16 + 3], kBlack) << "the 6's top";
  EXPECT_EQ(shown[6 * 16 + 5], kGreen) << "open at its right, where the 5 is closed";

  // Shown, the caption's icon follows every sample that changes its face, as the bar does.
  objects_.processes[1].gdi = 7000;  // 70 %
  Sample();
  HICON later = smallIcon();
  ASSERT_NE(later, hidden);
  const std::vector<COLORREF> followed = PixelsOf(later, size);
  EXPECT_NE(followed, shown) << "still the 60";
  HICON drawnNow = MakeLiveIconFor(LiveIconKind::Small, main(), TheResourceState);
  EXPECT_EQ(followed, PixelsOf(drawnNow, size)) << "the face of the latest sample";
  DestroyIcon(drawnNow);
}

// The shell's own tooltip of an icon, when one is up: a tooltip window of Wine's tray window, not its balloon.
HWND ShellTipShown() {
  struct Search {
    HWND tray;
    HWND found;
  } search{FindWindowW(L"Shell_TrayWnd", nullptr), nullptr};
  EnumWindows(
      [](HWND candidate, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        wchar_t className[64] = L"";
        GetClassNameW(candidate, className, 64);
        if (lstrcmpiW(className, TOOLTIPS_CLASSW) != 0 || GetWindow(candidate, GW_OWNER) != s->tray) return TRUE;
        if ((GetWindowLongW(candidate, GWL_STYLE) & TTS_BALLOON) != 0 || !IsWindowVisible(candidate)) return TRUE;
        s->found = candidate;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Dispatches this thread's messages (the shell's notices to the window among them) until the condition holds
// or five seconds have passed; the last answer.
template <typename Condition>
bool PumpedUntil(Condition condition) {
  const DWORD start = GetTickCount();
  while (!condition()) {
    if (GetTickCount() - start > 5000) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return true;
}

struct MenuWatch {
  int ticks = 0;
  bool menuSeen = false;
  bool tipWithMenu = false;
};
MenuWatch TheMenuWatch;

// While the command menu is up the shell's tooltip stays down, not over the menu's items: whether the click came
// after the tip showed or before its delay was out.
TEST_F(NotificationAreaTest, TheShellsTooltipIsDownWhileTheMenuIsUp) {
  BuildAndSample();
  HWND tray = FindWindowW(L"Shell_TrayWnd", nullptr);
  ASSERT_NE(tray, nullptr);
  RECT client{};
  GetClientRect(tray, &client);
  // The first icon stands at the right end of the tray.
  const POINT onIcon{client.right - (GetSystemMetrics(SM_CXSMICON) + 4) / 2, client.bottom / 2};
  POINT onScreen = onIcon;
  ClientToScreen(tray, &onScreen);
  const LPARAM at = MAKELPARAM(onIcon.x, onIcon.y);
  for (const bool tipFirst : {true, false}) {
    SCOPED_TRACE(tipFirst ? "the tip up first" : "a click at once");
    SetCursorPos(onScreen.x, onScreen.y);
    PostMessageW(tray, WM_MOUSEMOVE, 0, at);
    if (tipFirst) {
      ASSERT_TRUE(PumpedUntil([] { return ShellTipShown() != nullptr; })) << "the shell shows the tip";
    }

    TheMenuWatch = {};
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) {
      MenuWatch& watch = TheMenuWatch;
      HWND menu = FindWindowW(L"#32768", nullptr);
      if (!menu || !IsWindowVisible(menu)) return;
      watch.menuSeen = true;
      if (ShellTipShown()) watch.tipWithMenu = true;
      if (++watch.ticks == 20) EndMenu();
    });
    // A right-click as the shell passes it on: the menu comes up, and is closed after two seconds.
    PostMessageW(tray, WM_RBUTTONDOWN, MK_RBUTTON, at);
    PostMessageW(tray, WM_RBUTTONUP, 0, at);
    // X sends a move at the place of the release, which sets the shell's tip to show again.
    PostMessageW(tray, WM_MOUSEMOVE, 0, at);
    PumpedUntil([] { return TheMenuWatch.ticks >= 20; });
    KillTimer(nullptr, timer);
    EXPECT_TRUE(TheMenuWatch.menuSeen);
    EXPECT_FALSE(TheMenuWatch.tipWithMenu);
    // Closed, the menu gives the shell the tip back.
    ASSERT_FALSE(CallsOf(NIM_MODIFY).empty());
    EXPECT_EQ(CallsOf(NIM_MODIFY).back().tip, L"Memory 30% (22,981 MB free) \u00B7 GDI 50% \u00B7 User 2%");
    // The pointer leaves the icon, and the tip with it.
    SetCursorPos(0, 0);
    PostMessageW(tray, WM_MOUSEMOVE, 0, MAKELPARAM(0, 0));
    PumpedUntil([] { return ShellTipShown() == nullptr; });
  }
}

TEST_F(NotificationAreaTest, WithoutANotificationAreaTheWindowStaysInTheTaskbar) {
  NoNotificationArea = true;
  BuildAndSample();
  ASSERT_EQ(CallsOf(NIM_ADD).size(), 1u) << "it was asked";
  Handed.clear();
  ShowWindow(main(), SW_SHOWMINIMIZED);
  EXPECT_TRUE(IsIconic(main()));
  EXPECT_TRUE(IsWindowVisible(main())) << "its taskbar button stays";
  Sample();
  EXPECT_TRUE(Handed.empty()) << "nothing handed to a shell that took no icon";
}

TEST_F(NotificationAreaTest, TheSystemMenusTrayIconSwitchesTheIconAndWritesTheSetting) {
  BuildAndSample();
  EXPECT_EQ(TrayIconItemState() & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
  wchar_t text[32] = L"";
  GetMenuStringW(GetSystemMenu(main(), FALSE), CM_TRAY_ICON, text, 32, MF_BYCOMMAND);
  EXPECT_STREQ(text, L"&Tray Icon");
  EXPECT_EQ(IniText().find("Tray Icon"), std::string::npos) << "not written until it is changed";
  ShowWindow(main(), SW_MINIMIZE);
  ASSERT_FALSE(IsWindowVisible(main()));

  // Off: the icon goes, and the minimised window comes back to the taskbar.
  SendMessageW(main(), WM_SYSCOMMAND, CM_TRAY_ICON, 0);
  EXPECT_EQ(TrayIconItemState() & MF_CHECKED, 0u);
  EXPECT_FALSE(ShellHasIcon(main()));
  EXPECT_TRUE(IsWindowVisible(main()));
  EXPECT_TRUE(IsIconic(main()));
  EXPECT_NE(IniText().find("Tray Icon=0\r\n"), std::string::npos);
  Handed.clear();
  Sample();
  EXPECT_TRUE(Handed.empty());

  // On again.
  SendMessageW(main(), WM_SYSCOMMAND, CM_TRAY_ICON, 0);
  EXPECT_EQ(TrayIconItemState() & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
  EXPECT_TRUE(ShellHasIcon(main()));
  EXPECT_NE(IniText().find("Tray Icon=1\r\n"), std::string::npos);
  EXPECT_EQ(IniText().find("Tray Icon=0"), std::string::npos);
}

TEST_F(NotificationAreaTest, ASwitchThatCannotBeSavedSaysSoAndStaysInForce) {
  BuildAndSample();
  const std::wstring ini = (folder_.path() / L"GUSTVANE.INI").wstring();
  const std::string before = IniText();
  ASSERT_TRUE(SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_READONLY));
  ErrorBoxWatcher boxes;
  SendMessageW(main(), WM_SYSCOMMAND, CM_TRAY_ICON, 0);
  SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_NORMAL);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, L"The settings could not be saved to " + ini + L": the file is read-only.");
  EXPECT_EQ(boxes.boxes()[0].owner, main());
  EXPECT_TRUE(boxes.boxes()[0].okOnly);
  EXPECT_EQ(TrayIconItemState() & MF_CHECKED, 0u) << "off for this run all the same";
  EXPECT_FALSE(ShellHasIcon(main()));
  EXPECT_EQ(IniText(), before);
}

TEST_F(NotificationAreaTest, ASettingOfZeroStartsWithoutTheIcon) {
  {
    std::ofstream ini(folder_.path() / L"GUSTVANE.INI", std::ios::binary);
    ini << "[GaleMetr]\r\nTray Icon=0\r\n";
  }
  BuildAndSample();
  EXPECT_TRUE(Handed.empty());
  EXPECT_EQ(TrayIconItemState() & MF_CHECKED, 0u);
  ShowWindow(main(), SW_SHOWMINIMIZED);
  EXPECT_TRUE(IsWindowVisible(main()));
}

TEST_F(NotificationAreaTest, ANewTaskbarGetsTheIconAgain) {
  BuildAndSample();
  ASSERT_TRUE(ShellHasIcon(main()));
  // As a restarted shell does: it has forgotten the icon.
  NOTIFYICONDATAW forget{};
  forget.cbSize = sizeof(forget);
  forget.hWnd = main();
  forget.uID = kNotificationIconId;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &forget));
  ASSERT_FALSE(ShellHasIcon(main()));
  Handed.clear();

  SendMessageW(main(), TaskbarCreatedMessage(), 0, 0);
  const std::vector<HandedCall> adds = CallsOf(NIM_ADD);
  ASSERT_EQ(adds.size(), 1u);
  EXPECT_EQ(adds[0].tip, L"Memory 30% (22,981 MB free) \u00B7 GDI 50% \u00B7 User 2%") << "with the figures";
  EXPECT_EQ(adds[0].iconSize, 16);
  EXPECT_TRUE(ShellHasIcon(main()));
}

// A new taskbar while the window waits hidden in the notification area: where the shell refuses the new icon the
// window comes back to the taskbar, minimised, so that it can be reached; where it takes it the window stays
// hidden, with no taskbar button.
TEST_F(NotificationAreaTest, ATaskbarCreatedWhileHiddenBringsTheWindowBackOnlyWhenTheIconIsRefused) {
  for (const bool refused : {true, false}) {
    SCOPED_TRACE(refused ? "refused" : "taken");
    BuildAndSample();
    ShowWindow(main(), SW_MINIMIZE);
    ASSERT_FALSE(IsWindowVisible(main()));
    NOTIFYICONDATAW forget{};
    forget.cbSize = sizeof(forget);
    forget.hWnd = main();
    forget.uID = kNotificationIconId;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &forget)) << "as a restarted shell, it has forgotten the icon";
    NoNotificationArea = refused;
    SendMessageW(main(), TaskbarCreatedMessage(), 0, 0);
    ASSERT_EQ(CallsOf(NIM_ADD).size(), 2u) << "the icon was offered again";
    EXPECT_EQ(IsWindowVisible(main()) != FALSE, refused);
    EXPECT_TRUE(IsIconic(main()));
    EXPECT_EQ(ShellHasIcon(main()), !refused);
    NoNotificationArea = false;
    Handed.clear();
    DestroyWindow(main());
    delete window_;
    window_ = nullptr;
    app_.MainWindow = nullptr;
  }
}

// The icon switched off and on while an alarm stands: the next sample's balloon says so again, once.
TEST_F(NotificationAreaTest, TheIconSwitchedOffAndOnWhileAnAlarmStandsGivesItsBalloonAgain) {
  TheMonitorSettings = MonitorSettings{};
  BuildAndSample();
  objects_.processes[1].gdi = 8500;  // 85 %: over the default 80 %
  Sample();
  const auto balloons = [] {
    std::vector<std::wstring> found;
    for (const HandedCall& call : Handed) {
      if (call.flags & NIF_INFO) found.push_back(call.balloonText);
    }
    return found;
  };
  ASSERT_EQ(balloons().size(), 1u);
  SendMessageW(main(), WM_SYSCOMMAND, CM_TRAY_ICON, 0);
  ASSERT_FALSE(ShellHasIcon(main()));
  Sample();
  SendMessageW(main(), WM_SYSCOMMAND, CM_TRAY_ICON, 0);
  ASSERT_TRUE(ShellHasIcon(main()));
  Handed.clear();
  Sample();
  EXPECT_EQ(balloons(), std::vector<std::wstring>{L"GDI 85% used (explorer.exe: 8,500 of 10,000 GDI objects)"});
  Handed.clear();
  Sample();
  EXPECT_TRUE(balloons().empty()) << "once, while the alarm stands";
}

// The GDI objects in use in this process, as its own handle table has them: each icon holds two bitmaps.
int OwnGdiObjects() {
  const tools::GdiHandleTable table(GetCurrentProcess());
  const std::optional<int> objects = table.ObjectsInUse();
  EXPECT_TRUE(objects.has_value()) << "the handle table could not be read";
  return objects.value_or(-1);
}

// No leak in a monitor of leaks: while the shell refuses every change (before its TaskbarCreated), samples whose
// face changes make icons that are all destroyed again (the GDI objects of the process stay as many); and once
// the main window is destroyed while its streamer waves, none of the icons it made remains: neither those handed
// to the shell nor the taskbar's of either pose.
TEST_F(NotificationAreaTest, NoIconLeaksWhileTheShellRefusesChangesNorAfterTheWindowGoes) {
  TheMonitorSettings.WaveLogo = 1;
  BuildAndSample();
  ShowWindow(main(), SW_MINIMIZE);
  Sample();
  RefuseModify = true;
  const int refusing = OwnGdiObjects();
  const std::size_t offeredBefore = CallsOf(NIM_MODIFY).size();
  for (int sample = 0; sample < 10; ++sample) {
    objects_.processes[1].gdi = sample % 2 == 0 ? 7000 : 5000;  // 70 %, then the 50 % the shell still shows
    Sample();
  }
  EXPECT_EQ(CallsOf(NIM_MODIFY).size() - offeredBefore, 5u) << "each face unlike the shell's was offered";
  EXPECT_EQ(OwnGdiObjects(), refusing);

  // The icon off: the minimised window in the taskbar, its icon waving between its two poses.
  RefuseModify = false;
  SendMessageW(main(), WM_SYSCOMMAND, CM_TRAY_ICON, 0);
  ASSERT_TRUE(IsWindowVisible(main()) && IsIconic(main()));
  std::vector<HICON> made;
  for (const HandedCall& call : Handed) {
    if (call.iconHandle) made.push_back(call.iconHandle);
  }
  ASSERT_FALSE(made.empty());
  for (int sample = 0; sample < 3; ++sample) {
    Sample();
    UpdateWindow(main());  // the paint of the minimised window's icon area hands the taskbar its new pose
    for (const WPARAM which : {ICON_BIG, ICON_SMALL}) {
      made.push_back(reinterpret_cast<HICON>(SendMessageW(main(), WM_GETICON, which, 0)));
    }
  }
  ASSERT_NE(made[made.size() - 2], made[made.size() - 4]) << "the streamer of the big icon waves";
  DestroyWindow(main());
  for (std::size_t index = 0; index < made.size(); ++index) {
    EXPECT_FALSE(IconExists(made[index])) << "icon " << index << " of " << made.size() << " remains";
  }
}

// On the host, samples taken while the window is minimised change no LED counter and ask no repaint of one; the
// restore shows the latest figures.
TEST_F(NotificationAreaTest, WhileMinimisedTheCountersStayAndTheRestoreShowsTheLatest) {
  BuildAndSample();
  ShowWindow(main(), SW_SHOWNORMAL);
  UpdateWindow(main());
  TLedCounter* gdi = ResourceCounters[static_cast<int>(ResourceKind::Gdi)];
  ASSERT_NE(gdi, nullptr);
  ASSERT_EQ(gdi->Value, 5000) << "explorer.exe's 5,000 of 10,000 left";
  ShowWindow(main(), SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(main()));
  objects_.processes[1].gdi = 6000;
  Sample();
  Sample();
  EXPECT_EQ(gdi->Value, 5000);
  for (int cell = 0; cell < gdi->DigitCount; ++cell) {
    EXPECT_FALSE(GetUpdateRect(gdi->Cells[cell]->HWindow, nullptr, FALSE)) << "cell " << cell << " asks a repaint";
  }
  SendMessageW(main(), kNotificationIconMessage, kNotificationIconId, WM_LBUTTONUP);
  ASSERT_FALSE(IsIconic(main()));
  UpdateWindow(main());
  EXPECT_EQ(gdi->Value, 4000);
}

TEST_F(NotificationAreaTest, TheIconGoesWithTheWindowAndAtTheSessionsEnd) {
  BuildAndSample();
  HWND window = main();
  ASSERT_TRUE(ShellHasIcon(window));
  SendMessageW(window, WM_ENDSESSION, TRUE, 0);
  EXPECT_FALSE(ShellHasIcon(window));

  SendMessageW(window, TaskbarCreatedMessage(), 0, 0);
  ASSERT_TRUE(ShellHasIcon(window));
  Handed.clear();
  DestroyWindow(window);
  ASSERT_EQ(CallsOf(NIM_DELETE).size(), 1u);
  EXPECT_FALSE(ShellHasIcon(window));
}

TEST_F(NotificationAreaTest, ADescribedWindows3MachineHasNoIconAndNoItem) {
  for (const std::uint16_t version : {std::uint16_t{0x0A03}, std::uint16_t{0x0003}}) {
    SCOPED_TRACE(version);
    Handed.clear();
    FakeMachine machine;
    machine.version = version;
    machine.timeline = {FakeStep{}};
    FakeProbe probe(machine);
    window_ = ComposeMainWindow(L"GVT 1.3", probe);
    app_.MainWindow = window_;
    ASSERT_TRUE(window_->Create());
    ExtendSystemMenu(window_->HWindow);
    EXPECT_TRUE(Handed.empty());
    EXPECT_EQ(TrayIconItemState(), static_cast<UINT>(-1)) << "no such item";
    DestroyWindow(window_->HWindow);
    delete window_;
    window_ = nullptr;
    app_.MainWindow = nullptr;
    UnregisterFrameworkClass(GetModuleHandleW(nullptr));
  }
}

// The real program on the machine it runs on, with its defaults: it starts in the notification area, comes back
// at a click on its icon, and takes the icon away when it ends.
TEST(NotificationAreaProgram, StartsThereComesBackAtAClickAndTakesTheIconAwayAtTheEnd) {
  TempFolder folder;
  RunningProgram program(RunnerFolder() / L"galemetr.exe",
                         {{L"GALEMETR_INI", (folder.path() / L"GUSTVANE.INI").wstring()}, {L"GALEMETR_PROBE", L""}});
  ASSERT_TRUE(program.started());
  HWND window = program.WaitForWindow(nullptr, L"GVT 1.3");
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(Eventually([&] { return ShellHasIcon(window); })) << "its icon in Wine's notification area";
  EXPECT_TRUE(Eventually([&] { return IsIconic(window) && !IsWindowVisible(window); }))
      << "minimised and not on the taskbar";

  // As the shell tells the window of a click on its icon.
  PostMessageW(window, kNotificationIconMessage, kNotificationIconId, WM_LBUTTONUP);
  EXPECT_TRUE(Eventually([&] { return IsWindowVisible(window) && !IsIconic(window); }));

  EXPECT_EQ(program.CloseAndWaitForEnd(window), std::optional<DWORD>(0));
  EXPECT_FALSE(ShellHasIcon(window));
}

}  // namespace
}  // namespace galemetr::test
