// The main window's live icons are made only when what they show changes, each of the two on its own: at a
// sample while minimised, at the minimise itself, and for every new window; what they show is always what a
// fresh icon would show.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "display/compose_main_window.h"
#include "display/live_icon.h"
#include "display/live_icon_handover.h"
#include "display/monitor_view_win.h"
#include "display/monitor_window.h"
#include "framework/application.h"
#include "sampling/fake_probe.h"
#include "sampling/sampling_cycle.h"
#include "tests/win/main_window_fixture.h"
#include "tests/win/pixel_canvas.h"

namespace galemetr::test {
namespace {

HICON WindowIcon(HWND window, LiveIconKind kind) {
  const WPARAM which = kind == LiveIconKind::Big ? ICON_BIG : ICON_SMALL;
  return reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, which, 0));
}

// What an icon of that kind made from the state now shows.
std::vector<std::uint32_t> FreshPixels(LiveIconKind kind) {
  HICON fresh = MakeLiveIcon(TheResourceState, LiveIconSizeOf(kind));
  std::vector<std::uint32_t> pixels = IconColourBits(fresh);
  DestroyIcon(fresh);
  return pixels;
}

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

TEST_F(LiveIconHandoverTest, EachIconIsMadeAnewOnlyWhenWhatItShowsChanged) {
  Compose();
  HWND window = window_->HWindow;
  ASSERT_NE(WindowIcon(window, LiveIconKind::Big), nullptr) << "the window has its icons from the start";
  ASSERT_NE(WindowIcon(window, LiveIconKind::Small), nullptr);
  WindowMonitorView view(*window_);
  struct Step {
    const char* name;
    std::function<void()> act;
    bool newBig;
    bool newSmall;
  };
  const Step steps[] = {
      {"minimised: the window was made before the discovery, without a figure",
       [&] { ShowWindow(window, SW_SHOWMINNOACTIVE); }, true, true},
      {"a sample that changes nothing the icons show", [&] { view.RepaintRect(IconStatusRect); }, false, false},
      {"another amount, the same percentage", [&] {
         TheResourceState.GdiFreeBytes = 1234;
         view.RepaintRect(IconStatusRect);
       }, false, false},
      {"the pose changes: the small face shows the figure only", [&] {
         TheResourceState.LogoFrame = 0;
         view.RepaintRect(IconStatusRect);
       }, true, false},
      {"the figure changes", [&] {
         TheResourceState.GdiPercent = 56;
         view.RepaintRect(IconStatusRect);
       }, true, true},
      {"restored and minimised again with nothing changed", [&] {
         ShowWindow(window, SW_RESTORE);
         ShowWindow(window, SW_SHOWMINNOACTIVE);
       }, false, false},
      {"the alarm came while shown, then minimised", [&] {
         ShowWindow(window, SW_RESTORE);
         TheResourceState.AlarmActive = 1;
         ShowWindow(window, SW_SHOWMINNOACTIVE);
       }, true, true},
      {"a big icon given some other way is replaced at the next sample", [&] {
         SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(LoadIconW(nullptr, IDI_APPLICATION)));
         view.RepaintRect(IconStatusRect);
       }, true, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const HICON bigBefore = WindowIcon(window, LiveIconKind::Big);
    const HICON smallBefore = WindowIcon(window, LiveIconKind::Small);
    step.act();
    DrainMessages();
    EXPECT_EQ(WindowIcon(window, LiveIconKind::Big) != bigBefore, step.newBig) << "big";
    EXPECT_EQ(WindowIcon(window, LiveIconKind::Small) != smallBefore, step.newSmall) << "small";
    for (const LiveIconKind kind : {LiveIconKind::Big, LiveIconKind::Small}) {
      const std::vector<std::uint32_t> shown = IconColourBits(WindowIcon(window, kind));
      EXPECT_FALSE(shown.empty());
      EXPECT_EQ(shown, FreshPixels(kind)) << (kind == LiveIconKind::Big ? "big" : "small")
                                          << " icon shows what a fresh one would";
    }
  }
}

// Waving: the icon of each pose is drawn once and handed again at its turn while nothing else of the face
// changes; a new figure or a bell has both drawn anew, and the icons they replace are destroyed. Whatever is
// kept, the icons always show what fresh ones would.
TEST_F(LiveIconHandoverTest, TheTwoPosesAreDrawnOnceWhileNothingElseChanges) {
  Compose();
  HWND window = window_->HWindow;
  WindowMonitorView view(*window_);
  ShowWindow(window, SW_SHOWMINNOACTIVE);
  DrainMessages();
  const auto sampleInPose = [&](std::uint16_t frame) {
    TheResourceState.LogoFrame = frame;
    view.RepaintRect(IconStatusRect);
    DrainMessages();
    EXPECT_EQ(IconColourBits(WindowIcon(window, LiveIconKind::Big)), FreshPixels(LiveIconKind::Big));
    EXPECT_EQ(IconColourBits(WindowIcon(window, LiveIconKind::Small)), FreshPixels(LiveIconKind::Small));
    return WindowIcon(window, LiveIconKind::Big);
  };
  const auto exists = [](HICON icon) {
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return false;
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return true;
  };
  struct Step {
    const char* name;
    std::int16_t gdiPercent;
    std::uint16_t alarm;
  };
  const Step steps[] = {{"55 %", 55, 0}, {"a new figure", 56, 0}, {"a bell", 56, 1}, {"the first face back", 55, 0}};
  HICON earlier[2] = {nullptr, nullptr};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    TheResourceState.GdiPercent = step.gdiPercent;
    TheResourceState.AlarmActive = step.alarm;
    const HICON firstPose = sampleInPose(1);
    const HICON secondPose = sampleInPose(0);
    EXPECT_NE(firstPose, secondPose);
    for (const HICON replaced : earlier) {
      if (replaced) {
        EXPECT_FALSE(exists(replaced)) << "an icon of the face before is destroyed";
      }
    }
    for (int wave = 0; wave < 2; ++wave) {
      SCOPED_TRACE(wave);
      EXPECT_EQ(sampleInPose(1), firstPose);
      EXPECT_EQ(sampleInPose(0), secondPose);
    }
    earlier[0] = firstPose;
    earlier[1] = secondPose;
  }
}

// The window made after another gets icons of its own, whatever the faces the earlier one was last given.
TEST_F(LiveIconHandoverTest, EveryNewWindowGetsItsIcons) {
  Compose();
  RefreshLiveIconWhenChanged(window_->HWindow);
  UnregisterFrameworkClass(GetModuleHandleW(nullptr));
  Compose();
  EXPECT_NE(WindowIcon(window_->HWindow, LiveIconKind::Big), nullptr);
  EXPECT_NE(WindowIcon(window_->HWindow, LiveIconKind::Small), nullptr);
}

}  // namespace
}  // namespace galemetr::test
