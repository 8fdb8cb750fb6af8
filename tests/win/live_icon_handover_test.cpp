// The main window's live icon is made only when what it shows changes: at a sample while minimised, at the
// minimise itself, and for every new window.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>

#include "display/compose_main_window.h"
#include "display/live_icon_handover.h"
#include "display/monitor_view_win.h"
#include "display/monitor_window.h"
#include "framework/application.h"
#include "sampling/fake_probe.h"
#include "sampling/sampling_cycle.h"
#include "settings/monitor_settings.h"
#include "tests/win/main_window_fixture.h"

namespace galemetr::test {
namespace {

HICON WindowIcon(HWND window) { return reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_BIG, 0)); }

class LiveIconHandoverTest : public MainWindowFixture {
 protected:
  void Compose() {
    delete window_;
    window_ = ComposeMainWindow(L"GVT 1.3", probe_);
    ASSERT_TRUE(window_->Create());
    TheResourceState.DiscoveryPending = 0;
    TheResourceState.GdiPercent = 55;
  }

  TApplication app_{L"GVT 1.3", GetModuleHandleW(nullptr), nullptr, L"", SW_SHOWNORMAL};
  FakeProbe probe_{FakeMachine{}};
};

TEST_F(LiveIconHandoverTest, ANewIconOnlyWhenWhatItShowsChanged) {
  Compose();
  HWND window = window_->HWindow;
  ASSERT_NE(WindowIcon(window), nullptr) << "the window has its icon from the start";
  WindowMonitorView view(*window_);
  struct Step {
    const char* name;
    std::function<void()> act;
    bool newIcon;
  };
  const Step steps[] = {
      {"minimised: the face the window was made with had no figure", [&] { ShowWindow(window, SW_SHOWMINNOACTIVE); },
       true},
      {"a sample that changes nothing the icon shows", [&] { view.RepaintRect(IconStatusRect); }, false},
      {"another amount, the same percentage", [&] {
         TheResourceState.GdiFreeBytes = 1234;
         view.RepaintRect(IconStatusRect);
       }, false},
      {"the pose changes", [&] {
         TheResourceState.LogoFrame = 0;
         view.RepaintRect(IconStatusRect);
       }, true},
      {"the figure changes", [&] {
         TheResourceState.GdiPercent = 56;
         view.RepaintRect(IconStatusRect);
       }, true},
      {"restored and minimised again with nothing changed", [&] {
         ShowWindow(window, SW_RESTORE);
         ShowWindow(window, SW_SHOWMINNOACTIVE);
       }, false},
      {"changed while shown, then minimised", [&] {
         ShowWindow(window, SW_RESTORE);
         TheResourceState.AlarmActive = 1;
         ShowWindow(window, SW_SHOWMINNOACTIVE);
       }, true},
      {"an icon given some other way is replaced at the next sample", [&] {
         SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(LoadIconW(nullptr, IDI_APPLICATION)));
         view.RepaintRect(IconStatusRect);
       }, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const HICON before = WindowIcon(window);
    step.act();
    DrainMessages();
    const HICON after = WindowIcon(window);
    EXPECT_NE(after, nullptr);
    EXPECT_EQ(after != before, step.newIcon);
  }
}

// The window made after another gets an icon of its own, whatever the face the earlier one was last given.
TEST_F(LiveIconHandoverTest, EveryNewWindowGetsItsIcon) {
  Compose();
  RefreshLiveIconWhenChanged(window_->HWindow);
  UnregisterFrameworkClass(GetModuleHandleW(nullptr));
  Compose();
  EXPECT_NE(WindowIcon(window_->HWindow), nullptr);
}

}  // namespace
}  // namespace galemetr::test
