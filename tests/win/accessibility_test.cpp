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
#include "framework/application.h"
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
    probe_.SetTickCount(tick_ += 2000);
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
  const std::vector<AccessibleNode> rows = NodesWithRole(WalkClient(window_->HWindow), ROLE_SYSTEM_PROGRESSBAR);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].name, L"Memory");
  EXPECT_EQ(rows[0].value, L"50% used, 4,096 MB free; alarm below 300 MB");
  EXPECT_EQ(rows[1].name, L"GDI");
  EXPECT_EQ(rows[1].value, L"70% used, leaky.exe: 7,000 of 10,000 GDI objects");
  EXPECT_EQ(rows[2].name, L"User");
  EXPECT_EQ(rows[2].value, L"8% used, Session: 5,000 of 65,536 USER objects");
}

}  // namespace
}  // namespace galemetr::test
