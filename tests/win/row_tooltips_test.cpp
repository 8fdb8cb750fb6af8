// The tooltips of the main window's GDI and USER rows: their texts for a described session, where their tools
// stand, and that a described Windows 3.x machine has none.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "display/compose_main_window.h"
#include "display/monitor_view_win.h"
#include "display/monitor_window.h"
#include "framework/application.h"
#include "sampling/fake_probe.h"
#include "sampling/host_probe_win.h"
#include "sampling/probe_procedures.h"
#include "sampling/resource_history.h"
#include "sampling/sampling_cycle.h"
#include "sampling/scenario_file.h"
#include "settings/monitor_settings.h"
#include "tests/win/described_gui_objects.h"
#include "tests/win/main_window_fixture.h"
#include "tests/win/window_test_helpers.h"

namespace galemetr::test {
namespace {

// The tooltip control whose tools lie on the main window; null when it has none.
HWND RowTooltipsOf(HWND window) {
  struct Search {
    HWND owner;
    HWND found;
  } search{window, nullptr};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND candidate, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        wchar_t className[64] = L"";
        GetClassNameW(candidate, className, 64);
        if (lstrcmpiW(className, TOOLTIPS_CLASSW) != 0) return TRUE;
        // The control whose tools lie on the window.
        TTTOOLINFOW tool{};
        tool.cbSize = TTTOOLINFOW_V2_SIZE;
        if (!SendMessageW(candidate, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&tool)) || tool.hwnd != s->owner) {
          return TRUE;
        }
        s->found = candidate;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

class RowTooltipsTest : public MainWindowFixture {
 protected:

  // Composes and creates the main window on `probe`, then takes the first sample as the program's idle call does.
  void BuildAndSample(SystemProbe& probe) {
    window_ = ComposeMainWindow(L"GVT 1.3", probe);
    ASSERT_TRUE(window_->Create());
    view_ = WindowMonitorView(*window_);
    Sample(probe);
  }

  void Sample(SystemProbe& probe) {
    const SamplingCycle cycle{TheResourceState, TheMonitorSettings, TheResourceHistory, probe, view_, entry_,
                              noHistoryWindow_};
    TheResourceState.ForceSample = 1;
    IdleAction(cycle);
  }

  // The text the tip of a row shows, asked for as the control asks for it when it is about to show.
  std::wstring TipText(ResourceKind kind) {
    wchar_t text[1024] = L"";
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.hwnd = window_->HWindow;
    tool.uId = static_cast<UINT_PTR>(kind);
    tool.lpszText = text;
    SendMessageW(RowTooltipsOf(window_->HWindow), TTM_GETTEXTW, 1024, reinterpret_cast<LPARAM>(&tool));
    return text;
  }

  // The row whose tool covers a point of the client area; nothing when none does.
  std::optional<ResourceKind> ToolAt(int x, int y) {
    TTHITTESTINFOW hit{};
    hit.hwnd = window_->HWindow;
    hit.pt = {x, y};
    hit.ti.cbSize = TTTOOLINFOW_V2_SIZE;
    if (!SendMessageW(RowTooltipsOf(window_->HWindow), TTM_HITTESTW, 0, reinterpret_cast<LPARAM>(&hit))) {
      return std::nullopt;
    }
    return static_cast<ResourceKind>(hit.ti.uId);
  }

  TApplication app_{L"GVT 1.3", GetModuleHandleW(nullptr), nullptr, L"", SW_SHOWNORMAL};
  WindowMonitorView view_;
  GLOBALENTRY entry_;
  HistoryRepaintSink* noHistoryWindow_ = nullptr;
};

DescribedGuiObjects BusyExplorer() {
  DescribedGuiObjects session;
  session.session = {12000, 800};
  session.processes = {{88, "idle.exe", 40, 3}, {1234, "explorer.exe", 9500, 7}};
  return session;
}

TEST_F(RowTooltipsTest, NameTheLimitOfTheLatestSampleOnTheHost) {
  DescribedGuiObjects session = BusyExplorer();
  HostProbe probe(session);
  BuildAndSample(probe);
  ASSERT_EQ(TheResourceState.IsModernHost, 1);
  ASSERT_NE(RowTooltipsOf(window_->HWindow), nullptr);
  EXPECT_EQ(TipText(ResourceKind::Gdi), L"explorer.exe: 9,500 of 10,000 GDI objects");
  EXPECT_EQ(TipText(ResourceKind::User), L"Session: 800 of 65,536 USER objects");

  // The next sample finds explorer.exe quieter: the session's table is the tighter limit now.
  session.processes[1].gdi = 100;
  Sample(probe);
  EXPECT_EQ(TipText(ResourceKind::Gdi), L"Session: 12,000 of 65,536 GDI objects");

  // The control has no owner, so it must go when the window goes.
  HWND control = RowTooltipsOf(window_->HWindow);
  DestroyWindow(window_->HWindow);
  EXPECT_FALSE(IsWindow(control));
}

// On a machine of today the limit that bites gets its forecast, and a second line names one that will be full
// sooner: explorer.exe holds the most and stays flat; leaky.exe gains 100 every 2 seconds (180,000 an hour).
TEST_F(RowTooltipsTest, TheForecastAndTheOneFullSooner) {
  std::string scenario =
      "[host]\nphysical memory = 8G\n[process]\nname = shell\nimage = explorer.exe\nid = 1234\n"
      "[process]\nname = leaky\nimage = leaky.exe\nid = 6160\n"
      "[timeline]\nfree=4G gdi=20000 user=5000 shell=9000/700 leaky=3000/10\n";
  for (int step = 1; step < 12; ++step) scenario += "leaky=" + std::to_string(3000 + 100 * step) + "/10\n";
  ScenarioResult parsed = ParseScenario(scenario, "tips.scn");
  ASSERT_TRUE(parsed.machine.has_value()) << parsed.error.Describe();
  parsed.machine->clock = FakeClock::Fixed;
  FakeProbe probe(std::move(*parsed.machine));
  BuildAndSample(probe);
  EXPECT_EQ(TipText(ResourceKind::Gdi), L"explorer.exe: 9,000 of 10,000 GDI objects");
  for (std::uint32_t sample = 1; sample < 10; ++sample) {
    probe.SetTickCount(2000 * sample);
    Sample(probe);
  }
  EXPECT_EQ(TipText(ResourceKind::Gdi),
            L"explorer.exe: 9,000 of 10,000 GDI objects\n"
            L"leaky.exe: 4,000 of 10,000 GDI objects, +180,000 an hour, full in about 2 min");
  EXPECT_EQ(TipText(ResourceKind::User), L"Session: 5,000 of 65,536 USER objects");
}

// A registry quota outside Windows' range is forecast against the end it is taken at, and the tip says so: a USER
// quota of 30,000 is 18,000; a GDI quota of 100 is 256, though the session is the tighter limit there.
TEST_F(RowTooltipsTest, AQuotaOutsideWindowsRangeIsSaidWithTheRegistrysFigure) {
  ScenarioResult parsed = ParseScenario(
      "[host]\nphysical memory = 8G\nuser quota = 30000\ngdi quota = 100\n"
      "[process]\nname = busy\nimage = busy.exe\nid = 77\n[timeline]\nfree=4G gdi=65000 user=17500 busy=50/17000\n",
      "quota.scn");
  ASSERT_TRUE(parsed.machine.has_value()) << parsed.error.Describe();
  parsed.machine->clock = FakeClock::Fixed;
  FakeProbe probe(std::move(*parsed.machine));
  BuildAndSample(probe);
  EXPECT_EQ(TipText(ResourceKind::User),
            L"busy.exe: 17,000 of 18,000 USER objects\nUSER quota 18,000 (registry 30,000)");
  EXPECT_EQ(TipText(ResourceKind::Gdi), L"Session: 65,000 of 65,536 GDI objects\nGDI quota 256 (registry 100)");
}

// The whole road: the mouse on the row reaches the control through its hook on the window, and after its delay
// the tip shows the row's text.
TEST_F(RowTooltipsTest, TheTipShowsWhileTheMouseRestsOnTheRow) {
  DescribedGuiObjects session = BusyExplorer();
  HostProbe probe(session);
  BuildAndSample(probe);
  ShowWindow(window_->HWindow, SW_SHOWNORMAL);
  UpdateWindow(window_->HWindow);
  const POINT onGdiBar{150, RowTop(ResourceKind::Gdi) + 10};
  POINT onScreen = onGdiBar;
  ClientToScreen(window_->HWindow, &onScreen);
  SetCursorPos(onScreen.x, onScreen.y);
  // Wine in Xvfb sends no move for a cursor put in place: the one the system would send.
  PostMessageW(window_->HWindow, WM_MOUSEMOVE, 0, MAKELPARAM(onGdiBar.x, onGdiBar.y));

  HWND control = RowTooltipsOf(window_->HWindow);
  const DWORD start = GetTickCount();
  while (!IsWindowVisible(control) && GetTickCount() - start < 3000) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    DrainMessages();
  }
  ASSERT_TRUE(IsWindowVisible(control));
  wchar_t shown[128] = L"";
  GetWindowTextW(control, shown, 128);
  EXPECT_STREQ(shown, L"explorer.exe: 9,500 of 10,000 GDI objects");
  // The tip is no window of the taskbar's: only the main window has a button there.
  EXPECT_TRUE(TaskbarShowsButtonFor(window_->HWindow));
  ASSERT_TRUE(IsWindowVisible(control));
  EXPECT_FALSE(TaskbarShowsButtonFor(control));
}

TEST_F(RowTooltipsTest, OneToolPerRowAcrossTheRow) {
  DescribedGuiObjects session = BusyExplorer();
  HostProbe probe(session);
  BuildAndSample(probe);
  struct Case {
    const char* name;
    int x;
    int y;
    std::optional<ResourceKind> row;
  };
  const Case cases[] = {
      {"GDI label", 10, RowTop(ResourceKind::Gdi) + 4, ResourceKind::Gdi},
      {"GDI bar", 150, RowTop(ResourceKind::Gdi) + 10, ResourceKind::Gdi},
      {"GDI scale, the row's last line", 240, RowTop(ResourceKind::User) - 1, ResourceKind::Gdi},
      {"USER row's top line", 150, RowTop(ResourceKind::User), ResourceKind::User},
      {"USER scale", 167, RowTop(ResourceKind::User) + 33, ResourceKind::User},
      {"memory bar", 150, RowTop(ResourceKind::Memory) + 10, ResourceKind::Memory},
      {"memory label", 10, RowTop(ResourceKind::Memory) + 4, ResourceKind::Memory},
      {"headings", 100, 8, std::nullopt},
      {"below the USER row", 150, RowTop(ResourceKind::Menu) + 1, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ToolAt(c.x, c.y), c.row);
  }
}

// The memory row's tip gives the free figure in the read-out's unit and the threshold in MB, the unit it has on
// the host; a threshold of 0 or less is off.
TEST_F(RowTooltipsTest, MemoryTipNamesTheAlarmInMB) {
  DescribedGuiObjects session = BusyExplorer();
  HostProbe probe(session);
  BuildAndSample(probe);
  struct Case {
    std::int32_t freeKB;
    std::int16_t alarm;
    const wchar_t* tip;
  };
  const Case cases[] = {
      {18406400, 300, L"Memory: 17,975 MB free; alarm below 300 MB"},
      {99999, 32767, L"Memory: 99,999 KB free; alarm below 32,767 MB"},
      {150000000, 1, L"Memory: 143 GB free; alarm below 1 MB"},
      {18406400, 0, L"Memory: 17,975 MB free; alarm off"},
      {18406400, -5, L"Memory: 17,975 MB free; alarm off"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.freeKB);
    TheResourceState.FreeMemoryKB = c.freeKB;
    TheMonitorSettings.GlobalMemoryAlarm = c.alarm;
    EXPECT_EQ(TipText(ResourceKind::Memory), c.tip);
  }
}

TEST_F(RowTooltipsTest, RowsNotMeasuredShowNoTip) {
  DescribedGuiObjects session = BusyExplorer();
  session.sessionStatus = GuiCountStatus::NotImplemented;
  HostProbe probe(session);
  BuildAndSample(probe);
  ASSERT_EQ(TheResourceState.GdiMeasured, 0);
  // An empty text is the control's sign not to show the tip.
  EXPECT_EQ(TipText(ResourceKind::Gdi), L"");
  EXPECT_EQ(TipText(ResourceKind::User), L"");
}

// The control never hooks the window (a hook costs every message to it), and a row has a tool only while it has
// a tip to show: memory always, GDI and USER while measured. The mouse reaches the control all the same (the
// test above).
TEST_F(RowTooltipsTest, ToolsOnlyForRowsWithATipAndNoHookOnTheWindow) {
  struct Case {
    const char* name;
    GuiCountStatus status;
    std::optional<ResourceKind> onTheGdiBar;
  };
  const Case cases[] = {
      {"the platform counts GUI objects", GuiCountStatus::Counted, ResourceKind::Gdi},
      {"the platform cannot count them", GuiCountStatus::NotImplemented, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TheResourceState = ResourceState{};
    DescribedGuiObjects session = BusyExplorer();
    session.sessionStatus = c.status;
    HostProbe probe(session);
    window_ = ComposeMainWindow(L"GVT 1.3", probe);
    ASSERT_TRUE(window_->Create());
    HWND window = window_->HWindow;
    const LONG_PTR ownProcedure = GetWindowLongPtrW(window, GWLP_WNDPROC);
    view_ = WindowMonitorView(*window_);
    Sample(probe);
    EXPECT_EQ(GetWindowLongPtrW(window, GWLP_WNDPROC), ownProcedure);
    EXPECT_EQ(ToolAt(150, RowTop(ResourceKind::Memory) + 10), ResourceKind::Memory);
    EXPECT_EQ(ToolAt(150, RowTop(ResourceKind::Gdi) + 10), c.onTheGdiBar);
    // A sample that changes nothing of the rows leaves the control as it is.
    HWND control = RowTooltipsOf(window);
    ASSERT_NE(control, nullptr);
    Sample(probe);
    EXPECT_EQ(RowTooltipsOf(window), control);
    delete window_;
    window_ = nullptr;
    UnregisterFrameworkClass(GetModuleHandleW(nullptr));
  }
}

TEST_F(RowTooltipsTest, ADescribedWindows3MachineHasNoTooltips) {
  for (const std::uint16_t version : {std::uint16_t{0x0A03}, std::uint16_t{0x0003}}) {
    SCOPED_TRACE(version);
    FakeMachine machine;
    machine.version = version;
    FakeStep step;
    step.gdi = HeapSpaces{30000, 0};
    step.user = HeapSpaces{30000, 0};
    machine.timeline = {step};
    FakeProbe probe(machine);
    ErrorBoxWatcher heapsNotFound;  // the 3.1 machine's heap search finds nothing and says so
    BuildAndSample(probe);
    ASSERT_EQ(TheResourceState.GdiMeasured, 1);
    EXPECT_EQ(RowTooltipsOf(window_->HWindow), nullptr);
    delete window_;
    window_ = nullptr;
    UnregisterFrameworkClass(GetModuleHandleW(nullptr));
  }
}

}  // namespace
}  // namespace galemetr::test
