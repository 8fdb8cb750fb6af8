// What a screen reader gets through Active Accessibility (Wine's oleacc, as a reader asks): the main window's
// rows with their names and values, read once; one event at an alarm's onset and none for the moving figures.
#include <windows.h>

#include <oleacc.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "display/compose_main_window.h"
#include "display/led_counter.h"
#include "display/main_window_state.h"
#include "display/monitor_view_win.h"
#include "display/monitor_window.h"
#include "display/process_window.h"
#include "framework/application.h"
#include "resources/resource_ids.h"
#include "sampling/fake_probe.h"
#include "sampling/host_probe_win.h"
#include "sampling/resource_history.h"
#include "sampling/sampling_cycle.h"
#include "settings/monitor_settings.h"
#include "tests/win/accessibility_walk.h"
#include "tests/win/described_gui_objects.h"
#include "tests/win/main_window_fixture.h"

namespace galemetr::test {
namespace {

class AccessibilityTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  }
  void TearDown() override {
    if (window_ && IsWindow(window_->HWindow)) DestroyWindow(window_->HWindow);
    app_.MainWindow = nullptr;
    MainWindowFixture::TearDown();
    CoUninitialize();
  }

  // The main window on the scenario's machine, shown, after its first sample.
  void ShowAndSample(const std::string& scenario) {
    ShowOnScenario(app_, scenario);
    view_ = WindowMonitorView(*window_);
    Sample();
  }

  void Sample() {
    const SamplingCycle cycle{TheResourceState, TheMonitorSettings, TheResourceHistory, probe_, view_, entry_,
                              noHistoryWindow_};
    // A step of the timeline every 2 seconds: each sample takes the next step.
    probe_.SetTickCount(tick_);
    tick_ += 2000;
    TheResourceState.ForceSample = 1;
    IdleAction(cycle);
    DrainMessages();
  }

  HWND Readout(ResourceKind kind) const { return ResourceCounters[static_cast<int>(kind)]->HWindow; }

  TApplication app_{L"GVT 1.3", GetModuleHandleW(nullptr), nullptr, L"", SW_SHOWNORMAL};
  WindowMonitorView view_;
  GLOBALENTRY entry_;
  HistoryRepaintSink* noHistoryWindow_ = nullptr;
  std::uint32_t tick_ = 0;
};

// 8 GB with 4 GB free; leaky.exe holds 7,000 of its 10,000 GDI objects, the session 9,000 of 65,536 and 5,000
// USER objects.
TEST_F(AccessibilityTest, EachRowIsNamedAfterItsResourceWithItsValueInWords) {
  ShowAndSample(kLeakyHostScenario);
  const std::vector<std::wstring> expected = {L"Memory: 50% used, 4,096 MB free; alarm below 300 MB",
                                              L"GDI: 70% used, leaky.exe: 7,000 of 10,000 GDI objects",
                                              L"User: 8% used, Session: 5,000 of 65,536 USER objects"};
  EXPECT_EQ(Heard(NodesWithRole(WalkClient(window_->HWindow), ROLE_SYSTEM_PROGRESSBAR)), expected);
}

// Rows without a figure say so; an alarm standing comes first in the row's value.
TEST_F(AccessibilityTest, RowsNotMeasuredSaySoAndAStandingAlarmComesFirst) {
  ShowAndSample(
      "[host]\nphysical memory = 8G\n[process]\nname = leaky\nimage = leaky.exe\nid = 6160\n"
      "[timeline]\nfree=200M gdi=9000 user=5000 leaky=8500/200\n");
  std::vector<AccessibleNode> rows = NodesWithRole(WalkClient(window_->HWindow), ROLE_SYSTEM_PROGRESSBAR);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].value, L"alarm, 98% used, 200 MB free; alarm below 300 MB");
  EXPECT_EQ(rows[1].value, L"alarm, 85% used, leaky.exe: 8,500 of 10,000 GDI objects");

  DestroyWindow(window_->HWindow);
  app_.MainWindow = nullptr;
  delete window_;
  window_ = nullptr;
  DescribedGuiObjects session;
  session.sessionStatus = GuiCountStatus::NotImplemented;
  HostProbe host(session);
  window_ = ComposeMainWindow(L"GVT 1.3", host);
  ASSERT_TRUE(window_->Create());
  ShowWindow(window_->HWindow, SW_SHOWNORMAL);
  view_ = WindowMonitorView(*window_);
  const SamplingCycle cycle{TheResourceState, TheMonitorSettings, TheResourceHistory, host, view_, entry_,
                            noHistoryWindow_};
  TheResourceState.ForceSample = 1;
  IdleAction(cycle);
  rows = NodesWithRole(WalkClient(window_->HWindow), ROLE_SYSTEM_PROGRESSBAR);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].name, L"GDI");
  EXPECT_EQ(rows[1].value, L"not measured");
  EXPECT_EQ(rows[2].name, L"User");
  EXPECT_EQ(rows[2].value, L"not measured");
}

// A reader that walks every window hears each figure once: the rows and the buttons are named, the bars (drawn
// on the main window) and the read-outs' digit cells add nothing.
TEST_F(AccessibilityTest, EachFigureIsReadOnce) {
  ShowAndSample(kLeakyHostScenario);
  std::vector<std::wstring> heard;
  for (const AccessibleNode& node : WalkClient(window_->HWindow)) {
    if (node.window == window_->HWindow) continue;  // the window's own client, named by its caption
    if (!node.name.empty() || !node.value.empty()) heard.push_back(node.name + L": " + node.value);
  }
  const std::vector<std::wstring> expected = {
      L"About: ", L"Help: ", L"Hist: ", L"Optns: ", L"Quit: ",
      L"Memory: 50% used, 4,096 MB free; alarm below 300 MB",
      L"GDI: 70% used, leaky.exe: 7,000 of 10,000 GDI objects",
      L"User: 8% used, Session: 5,000 of 65,536 USER objects"};
  EXPECT_EQ(heard, expected);
}

// The value and name changes a listener outside the windows hears, as a screen reader hooks them.
struct HeardEvents {
  static inline std::vector<std::pair<DWORD, HWND>> events;
  static void CALLBACK Hear(HWINEVENTHOOK, DWORD event, HWND window, LONG, LONG, DWORD, DWORD) {
    events.emplace_back(event, window);
  }
  HeardEvents() {
    events.clear();
    hook = SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_VALUECHANGE, nullptr, &Hear, 0, 0,
                           WINEVENT_OUTOFCONTEXT);
  }
  ~HeardEvents() { UnhookWinEvent(hook); }
  HWINEVENTHOOK hook;
};

// Ten samples whose memory figure moves and whose alarms stay clear tell nothing; the sample at which GDI's
// alarm starts to stand tells one change, on the GDI row; standing on, and clearing, tell nothing more.
TEST_F(AccessibilityTest, OneEventAtAnAlarmsOnsetAndNoneForMovingFigures) {
  std::string scenario =
      "[host]\nphysical memory = 8G\n[process]\nname = leaky\nimage = leaky.exe\nid = 6160\n"
      "[timeline]\nfree=4G gdi=9000 user=5000 leaky=7000/200\n";
  // The window reads the first step as it is made; the samples take the next ten.
  for (int step = 1; step <= 10; ++step) scenario += step % 2 ? "free=3G\n" : "free=4G\n";
  scenario += "leaky=8500/200\nleaky=8600/200\nleaky=7000/200\n";
  ShowOnScenario(app_, scenario);
  view_ = WindowMonitorView(*window_);
  HeardEvents heard;
  ASSERT_NE(heard.hook, nullptr);
  for (int sample = 0; sample < 10; ++sample) Sample();
  EXPECT_EQ(TheResourceState.GdiPercent, 70);
  EXPECT_TRUE(heard.events.empty()) << heard.events.size() << " events, the first from " << heard.events[0].second;

  Sample();
  ASSERT_EQ(TheResourceState.GdiPercent, 85);
  ASSERT_EQ(heard.events.size(), 1u);
  EXPECT_EQ(heard.events[0].first, static_cast<DWORD>(EVENT_OBJECT_VALUECHANGE));
  EXPECT_EQ(heard.events[0].second, Readout(ResourceKind::Gdi));

  Sample();
  Sample();
  EXPECT_EQ(TheResourceState.GdiPercent, 70);
  EXPECT_EQ(heard.events.size(), 1u);
}

// The processes' window is a table: its rows in the window's order, each named by its process, its columns in
// its value; the rows' places are where the table draws them; the OK button follows them.
TEST_F(AccessibilityTest, TheProcessesWindowIsATableOfNamedRows) {
  ShowAndSample(
      "[host]\nphysical memory = 8G\n[process]\nname = quiet\nimage = quiet.exe\nid = 88\n"
      "[process]\nname = leaky\nimage = leaky.exe\nid = 6160\n"
      "[timeline]\nfree=4G gdi=9000 user=5000 quiet=40/3 leaky=7000/200\n");
  ShowProcessWindow(window_, probe_);
  ASSERT_NE(ProcessWindow, nullptr);
  DrainMessages();
  const std::vector<AccessibleNode> nodes = WalkClient(ProcessWindow->HWindow);
  ASSERT_FALSE(nodes.empty());
  EXPECT_EQ(nodes[0].role, ROLE_SYSTEM_TABLE);
  EXPECT_EQ(nodes[0].name, L"GUI Objects by Process");
  EXPECT_EQ(nodes[0].value, L"2 processes");
  EXPECT_EQ(nodes[0].childCount, 4) << "the session, two processes and the OK button";
  const std::vector<std::wstring> expected = {
      L"Session: GDI 9,000, USER 5,000, Quota 14% GDI, Growth an hour unknown, Full in unknown",
      L"leaky.exe: Id 6160, GDI 7,000, USER 200, Quota 70% GDI, Growth an hour unknown, Full in unknown",
      L"quiet.exe: Id 88, GDI 40, USER 3, Quota 1% GDI, Growth an hour unknown, Full in unknown"};
  EXPECT_EQ(Heard(NodesWithRole(nodes, ROLE_SYSTEM_ROW)), expected) << "the soonest first, then the highest share";
  // The button's own window, after the table (Wine's standard object gives a button the client's role).
  EXPECT_EQ(nodes.back().name, L"OK");
  EXPECT_NE(nodes.back().window, ProcessWindow->HWindow);

  // The first process's row, where the table draws it: from y 56, 16 pixels high, across the table.
  IAccessible* table = ClientObject(ProcessWindow->HWindow);
  ASSERT_NE(table, nullptr);
  // A reader finds the object's window: Windows asks IOleWindow first, Wine walks the parents.
  HWND found = nullptr;
  EXPECT_EQ(WindowFromAccessibleObject(table, &found), S_OK);
  EXPECT_EQ(found, ProcessWindow->HWindow);
  IOleWindow* window = nullptr;
  ASSERT_EQ(table->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&window)), S_OK);
  found = nullptr;
  EXPECT_EQ(window->GetWindow(&found), S_OK);
  EXPECT_EQ(found, ProcessWindow->HWindow);
  window->Release();
  VARIANT second;
  VariantInit(&second);
  second.vt = VT_I4;
  second.lVal = 2;
  long left = 0, top = 0, width = 0, height = 0;
  ASSERT_EQ(table->accLocation(&left, &top, &width, &height, second), S_OK);
  POINT origin{0, 0};
  ClientToScreen(ProcessWindow->HWindow, &origin);
  EXPECT_EQ(left - origin.x, 7);
  EXPECT_EQ(top - origin.y, 56);
  EXPECT_EQ(width, 626);
  EXPECT_EQ(height, 16);
  VARIANT hit;
  VariantInit(&hit);
  ASSERT_EQ(table->accHitTest(origin.x + 300, origin.y + 56 + 15, &hit), S_OK);
  EXPECT_EQ(hit.vt, VT_I4);
  EXPECT_EQ(hit.lVal, 2);
  VARIANT next;
  VariantInit(&next);
  ASSERT_EQ(table->accNavigate(NAVDIR_NEXT, second, &next), S_OK);
  EXPECT_EQ(next.lVal, 3);
  EXPECT_EQ(table->accNavigate(NAVDIR_NEXT, next, &next), S_FALSE) << "the last row has none after it";
  table->Release();
}

// The history names each series drawn with its range in words; rows the host cannot count say so.
TEST_F(AccessibilityTest, TheHistoryNamesEachSeriesWithItsRange) {
  std::string scenario =
      "[host]\nphysical memory = 8G\n[process]\nname = leaky\nimage = leaky.exe\nid = 6160\n"
      "[timeline]\nfree=4G gdi=9000 user=5000 leaky=7000/200\nfree=4G\nfree=2G leaky=8000/200\nfree=6G\n";
  ShowAndSample(scenario);
  Sample();
  Sample();
  SendMessageW(window_->HWindow, WM_COMMAND, CM_HISTORY, 0);
  DrainMessages();
  HWND history = FindWindowW(nullptr, L"Resource Usage History");
  ASSERT_NE(history, nullptr);
  const std::vector<AccessibleNode> nodes = WalkClient(history);
  ASSERT_FALSE(nodes.empty());
  EXPECT_EQ(nodes[0].role, ROLE_SYSTEM_CHART);
  EXPECT_EQ(nodes[0].name, L"Resource Usage History");
  const std::vector<std::wstring> expected = {L"Memory: from 25% to 75% over the last 3 samples, now 25%",
                                              L"GDI: from 70% to 80% over the last 3 samples, now 80%",
                                              L"User: 8% over the last 3 samples"};
  EXPECT_EQ(Heard(NodesWithRole(nodes, ROLE_SYSTEM_STATICTEXT)), expected);
}

}  // namespace
}  // namespace galemetr::test
