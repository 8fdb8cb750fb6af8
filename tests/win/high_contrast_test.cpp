// High contrast switched on and off, with a scheme's colours set through SetSysColors, read back from the screen: the main window's background, frame lines and texts follow
// the system's colours on the machine the program runs on, the bars keep theirs, a described Windows 3.x machine
// keeps every pixel.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "display/face_colours.h"
#include "display/main_window_state.h"
#include "display/monitor_view_win.h"
#include "display/monitor_layout.h"
#include "tests/win/main_window_fixture.h"
#include "sampling/resource_history.h"
#include "sampling/sampling_cycle.h"
#include "tests/win/pixel_canvas.h"

namespace galemetr::test {
namespace {

// The system's window and window-text colours, set as a high-contrast scheme sets them (SetSysColors, which
// tells every window WM_SYSCOLORCHANGE); those before come back at the end, whatever the test saw.
class SystemColours {
 public:
  SystemColours() {
    for (int i = 0; i < 2; ++i) before_[i] = GetSysColor(kElements[i]);
  }
  ~SystemColours() { SetSysColors(2, kElements, before_); }
  SystemColours(const SystemColours&) = delete;
  SystemColours& operator=(const SystemColours&) = delete;
  void Set(COLORREF window, COLORREF text) {
    const COLORREF colours[] = {window, text};
    SetSysColors(2, kElements, colours);
  }

 private:
  static constexpr int kElements[] = {COLOR_WINDOW, COLOR_WINDOWTEXT};
  COLORREF before_[2]{};
};

// Wine 8 refuses SPI_SETHIGHCONTRAST (it answers FALSE and keeps the flag off), so the test switches the one
// question the program asks and sends the window the setting's change, as the system does after the switch.
bool TheSwitch = false;
bool Switched() { return TheSwitch; }

class HighContrastSwitch {
 public:
  HighContrastSwitch() { ReplaceHighContrastQuery(&Switched); }
  ~HighContrastSwitch() {
    TheSwitch = false;
    ReplaceHighContrastQuery(nullptr);
  }
  HighContrastSwitch(const HighContrastSwitch&) = delete;
  HighContrastSwitch& operator=(const HighContrastSwitch&) = delete;
  void Turn(bool on, HWND window) {
    TheSwitch = on;
    SendMessageW(window, WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
  }
};

class HighContrastTest : public MainWindowFixture {
 protected:
  void TearDown() override {
    if (window_ && IsWindow(window_->HWindow)) DestroyWindow(window_->HWindow);
    app_.MainWindow = nullptr;
    MainWindowFixture::TearDown();
  }

  // The client as the screen shows it, once every repaint asked for has been made.
  void Capture(PixelCanvas& canvas) {
    DrainMessages();
    UpdateWindow(window_->HWindow);
    RedrawWindow(window_->HWindow, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    POINT origin{0, 0};
    ClientToScreen(window_->HWindow, &origin);
    HDC screen = GetDC(nullptr);
    BitBlt(canvas.dc(), 0, 0, 348, 229, screen, origin.x, origin.y, SRCCOPY);
    ReleaseDC(nullptr, screen);
  }

  // The first sample, which draws the bars.
  void Sample() {
    view_ = WindowMonitorView(*window_);
    const SamplingCycle cycle{TheResourceState, TheMonitorSettings, TheResourceHistory, probe_, view_, entry_,
                              noHistoryWindow_};
    TheResourceState.ForceSample = 1;
    IdleAction(cycle);
    InvalidateRect(window_->HWindow, nullptr, TRUE);
  }

  TApplication app_{L"GVT 1.3", GetModuleHandleW(nullptr), nullptr, L"", SW_SHOWNORMAL};
  WindowMonitorView view_;
  GLOBALENTRY entry_;
  HistoryRepaintSink* noHistoryWindow_ = nullptr;
};

// Places on the face at factor 1.
constexpr int kGdiTop = 80;
constexpr POINT kBackground{20, 150};       // clear of every label and frame
constexpr POINT kOuterFrameLit{100, 1};     // the outer frame's top line, white
constexpr POINT kOuterFrameShaded{347, 100};  // its right line, grey
constexpr POINT kBarFrameShaded{150, kGdiTop};  // the GDI bar frame's top line, grey
constexpr POINT kGdiBar{110, kGdiTop + 12};      // inside the GDI bar
constexpr RECT kGdiLabel{10, kGdiTop + 4, 90, kGdiTop + 20};

struct Expected {
  const char* name;
  COLORREF background, lit, shaded, text;
};

void ExpectFace(const PixelCanvas& canvas, const Expected& e) {
  SCOPED_TRACE(e.name);
  EXPECT_EQ(canvas.At(kBackground.x, kBackground.y), e.background) << "background";
  EXPECT_EQ(canvas.At(kOuterFrameLit.x, kOuterFrameLit.y), e.lit) << "the outer frame's lit side";
  EXPECT_EQ(canvas.At(kOuterFrameShaded.x, kOuterFrameShaded.y), e.shaded) << "its shaded side";
  EXPECT_EQ(canvas.At(kBarFrameShaded.x, kBarFrameShaded.y), e.shaded) << "the bar's frame";
  EXPECT_EQ(canvas.At(kGdiBar.x, kGdiBar.y), kGreen) << "the bar keeps its colour";
  EXPECT_GT(canvas.Count(kGdiLabel, e.text), 20) << "the row's label";
}

// Off, the system's colours do not matter; switched on, the face takes them, and follows them when they change;
// switched off, the face comes back.
TEST_F(HighContrastTest, OnTheHostTheFaceFollowsTheSystemsColoursAndComesBack) {
  ShowOnScenario(app_, kLeakyHostScenario);
  Sample();
  PixelCanvas canvas(348, 229, kWhite);
  Capture(canvas);
  ExpectFace(canvas, {"before", kLightGrey, kWhite, kGrey, kBlack});

  SystemColours colours;
  HighContrastSwitch contrast;
  colours.Set(kBlack, kYellow);
  Capture(canvas);
  ExpectFace(canvas, {"a scheme's colours with high contrast off", kLightGrey, kWhite, kGrey, kBlack});

  // Yellow, not white, so that a frame in the text's colour tells itself apart from the relief's white line.
  contrast.Turn(true, window_->HWindow);
  Capture(canvas);
  ExpectFace(canvas, {"high contrast on", kBlack, kYellow, kYellow, kYellow});
  if (HasFailure()) canvas.SavePng("high-contrast-on.png");

  colours.Set(kBlue, kWhite);
  Capture(canvas);
  ExpectFace(canvas, {"the scheme's colours changed", kBlue, kWhite, kWhite, kWhite});

  contrast.Turn(false, window_->HWindow);
  Capture(canvas);
  ExpectFace(canvas, {"switched off again", kLightGrey, kWhite, kGrey, kBlack});
}

// A described Windows 3.1 machine had no high contrast: its face stays as the machine drew it.
TEST_F(HighContrastTest, ADescribedWindows3MachineKeepsItsColours) {
  ComposeOnFakeMachine(0x0A03, 4u << 20);
  app_.MainWindow = window_;
  ASSERT_TRUE(window_->Create());
  ShowWindow(window_->HWindow, SW_SHOWNORMAL);
  ASSERT_EQ(TheResourceState.IsModernHost, 0);
  SystemColours colours;
  HighContrastSwitch contrast;
  colours.Set(kBlack, kYellow);
  contrast.Turn(true, window_->HWindow);
  PixelCanvas canvas(348, 229, kWhite);
  Capture(canvas);
  EXPECT_EQ(canvas.At(kBackground.x, kBackground.y), kLightGrey);
  EXPECT_EQ(canvas.At(kOuterFrameLit.x, kOuterFrameLit.y), kWhite);
  EXPECT_EQ(canvas.At(kBarFrameShaded.x, kBarFrameShaded.y), kGrey);
  EXPECT_GT(canvas.Count(kGdiLabel, kBlack), 20);
}

}  // namespace
}  // namespace galemetr::test
