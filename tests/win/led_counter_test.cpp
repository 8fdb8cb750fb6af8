// Tests of the LED counter's windows under Wine: placement, repainting only changed cells, the border and the
// cells' pixels, the own timer, and the release of the pictures.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "display/led_counter.h"
#include "framework/window.h"
#include "tests/win/pixel_canvas.h"
#include "tests/win/window_test_helpers.h"

namespace galemetr::test {
namespace {

using namespace std::chrono_literals;

// The tests build a counter of digit cells inside a light grey host window and check it from three
// sides: the geometry of the real windows, the update regions and paint messages that follow a new
// value, and the pixels that end up in a canvas or on the screen. Most get their counter from the
// fixture's MakeCounter, which creates host and counter together and drains the messages, so a
// test starts with the first paints done. Cells are numbered from the right, cell 0 being the
// units, and the expected positions, digits and update flags all follow that order. The colours
// below are the exact values the pixel checks compare with.
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kLightGrey = RGB(192, 192, 192);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kDarkRed = RGB(128, 0, 0);

// The parent the counters live in: the program's class settings, light grey background and no class icon.
class TLightGreyHost : public TWindow {
 public:
  TLightGreyHost() : TWindow(nullptr, L"LED host") {
    // WS_VISIBLE matters: Windows sends no paint messages to the children of a hidden window, and
    // the repaint tests depend on them.
    Attr.Style = WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE;
    Attr.X = 50;
    Attr.Y = 50;
    Attr.W = 420;
    Attr.H = 200;
  }
  void GetWindowClass(WNDCLASSW& windowClass) override {
    // The base class fills the structure first; the two assignments after it would be overwritten
    // in the other order.
    TWindow::GetWindowClass(windowClass);
    // The stock brush is RGB(192, 192, 192), the same as kLightGrey, so an untouched pixel can be
    // told from the border's grey and white. A stock object needs no deleting.
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    windowClass.hIcon = nullptr;
  }
};

// Erases with the window's class background, then paints, both into the canvas.
void PaintInto(TWindow& window, PixelCanvas& canvas) {
  // The canvas must be erased first, because the tests also check pixels that Paint leaves alone.
  // Paint is then called directly, without BeginPaint, so no update region clips the drawing, and
  // child windows are not drawn into the canvas.
  SendMessageW(window.HWindow, WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas.dc()), 0);
  PAINTSTRUCT info{};
  window.Paint(canvas.dc(), info);
}

// Gives colours as text so that a failed comparison prints the three channels instead of one
// packed number.
std::string ColourName(COLORREF colour) {
  return "RGB(" + std::to_string(GetRValue(colour)) + "," + std::to_string(GetGValue(colour)) + "," +
         std::to_string(GetBValue(colour)) + ")";
}

class LedCounterWindow : public WindowTest {
 protected:
  // Constructs a counter as a child of a new host, then creates both windows, as the main window does.
  TLedCounter* MakeCounter(std::int16_t top, std::int16_t left, std::int16_t digits, Flag16 bordered,
                           Flag16 clockMode, std::int32_t value) {
    // A second call within one test replaces the host, so a counter from an earlier call must not
    // be used after it.
    host_ = std::make_unique<TLightGreyHost>();
    auto* counter = new TLedCounter(host_.get(), top, left, digits, bordered, clockMode, value);
    // EXPECT and not ASSERT, since a fatal assertion returns without a value and this method
    // returns a pointer.
    EXPECT_TRUE(host_->Create());
    DrainMessages();
    return counter;
  }
  void TearDown() override {
    // Released here and not with the fixture object, so that the host goes before the base class's
    // clean-up runs.
    host_.reset();
    WindowTest::TearDown();
  }

  std::unique_ptr<TLightGreyHost> host_;
};

// GetWindowRect answers in screen coordinates; mapping both corners into the parent's client area
// makes the result independent of where the host stands and how thick its frame is.
RECT ChildRect(HWND child) {
  RECT rect;
  GetWindowRect(child, &rect);
  MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

TEST_F(LedCounterWindow, WindowAndCellsSitWhereTheGeometrySays) {
  struct Case {
    const char* name;
    std::int16_t digits;
    Flag16 bordered;
    Flag16 clockMode;
    SIZE size;
    int cells;
    int rightMostCellLeft;
    int cellTop;
  };
  // A cell is 13 by 23. The width is 13 per cell plus 2 for a border, the height 24 plus 2. Five
  // bordered digits give 5 * 13 + 2 = 67, with the units cell at 1 + 4 * 13 = 53; ten cells give
  // 132 and 118, and the eight of clock mode 106 and 92.
  const Case cases[] = {
      {"five digits bordered, as in the main window", 5, 1, 0, {67, 26}, 5, 53, 1},
      {"five digits unbordered", 5, 0, 0, {65, 24}, 5, 52, 0},
      {"12 requested: 10 cells", 12, 1, 0, {132, 26}, 10, 118, 1},
      {"clock mode: 8 cells", 5, 1, 1, {106, 26}, 8, 92, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TLedCounter* counter = MakeCounter(31, 264, c.digits, c.bordered, c.clockMode, 0);
    const RECT window = ChildRect(counter->HWindow);
    EXPECT_EQ(window.left, 264);
    EXPECT_EQ(window.top, 31);
    EXPECT_EQ(window.right - window.left, c.size.cx);
    EXPECT_EQ(window.bottom - window.top, c.size.cy);
    EXPECT_EQ(counter->DigitCount, c.cells);
    // Fatal, because the loop below indexes Cells up to this count.
    ASSERT_EQ(counter->Children().size(), static_cast<std::size_t>(c.cells));
    for (int cell = 0; cell < c.cells; ++cell) {
      const RECT rect = ChildRect(counter->Cells[cell]->HWindow);
      // Cells run leftwards from the units: in the first case cell 4 stands at 53 - 13 * 4 = 1,
      // just inside the border.
      EXPECT_EQ(rect.left, c.rightMostCellLeft - 13 * cell) << "cell " << cell;
      EXPECT_EQ(rect.top, c.cellTop) << "cell " << cell;
      EXPECT_EQ(rect.right - rect.left, 13);
      EXPECT_EQ(rect.bottom - rect.top, 23);
    }
  }
}

TEST_F(LedCounterWindow, OnlyCellsWhoseDigitChangesAreInvalidated) {
  TLedCounter* counter = MakeCounter(31, 264, 5, 1, 0, 12345);
  struct Step {
    const char* name;
    std::int32_t value;
    std::vector<bool> invalidated;  // cell 0 (right-most) first
  };
  // Each step starts from the value the step before left. From 12355 to 10305 the digits,
  // right-most first, go from 5 5 3 2 1 to 5 0 3 0 1, so cells 1 and 3 differ.
  const Step steps[] = {
      {"12345 to 12355: only the tens cell", 12355, {false, true, false, false, false}},
      {"the same value again: no cell", 12355, {false, false, false, false, false}},
      {"12355 to 10305: the thousands and the tens", 10305, {false, true, false, true, false}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // Lets the paints of the step before happen; otherwise their update regions would be counted
    // as this step's.
    DrainMessages();
    for (int cell = 0; cell < 5; ++cell) {
      ASSERT_FALSE(GetUpdateRect(counter->Cells[cell]->HWindow, nullptr, FALSE)) << "cell " << cell << " not painted";
    }
    counter->SetValue(step.value);
    std::vector<bool> invalidated;
    for (int cell = 0; cell < 5; ++cell) {
      // With no rectangle asked for, GetUpdateRect only tells whether the update region is empty.
      // FALSE keeps it from erasing the background.
      invalidated.push_back(GetUpdateRect(counter->Cells[cell]->HWindow, nullptr, FALSE) != FALSE);
    }
    EXPECT_EQ(invalidated, step.invalidated);
    EXPECT_FALSE(GetUpdateRect(counter->HWindow, nullptr, FALSE)) << "the counter's own window is left alone";
  }
}

// A new value reaches the screen in one paint: the first paint message of a changed cell draws every changed
// cell of the counter with its new picture and leaves nothing else to paint; the border stays as it was.
TEST_F(LedCounterWindow, ChangedCellsAreDrawnTogetherAtTheFirstCellsPaint) {
  TLedCounter* counter = MakeCounter(31, 264, 5, 1, 0, 12345);
  DrainMessages();
  counter->SetValue(10385);  // the tens 4 to 8, the thousands 2 to 0

  MSG message{};
  // Taking a WM_PAINT from the queue does not clear the update region; only painting does. The
  // later peek therefore finds a message again if any changed cell is still unpainted.
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE));
  // Which of the two changed cells is painted first is left open.
  EXPECT_TRUE(message.hwnd == counter->Cells[1]->HWindow || message.hwnd == counter->Cells[3]->HWindow);
  DispatchMessageW(&message);
  for (int cell = 0; cell < 5; ++cell) {
    EXPECT_FALSE(GetUpdateRect(counter->Cells[cell]->HWindow, nullptr, FALSE)) << "cell " << cell;
  }
  EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE)) << "a second paint is due";

  // What the counter's window shows now, cells included.
  PixelCanvas screen(67, 26);
  HDC window = GetDC(counter->HWindow);
  // Copies what is already on the screen, without asking for a new paint, so a cell still showing
  // its old picture would be seen.
  BitBlt(screen.dc(), 0, 0, 67, 26, window, 0, 0, SRCCOPY);
  ReleaseDC(counter->HWindow, window);
  struct Pixel {
    const char* name;
    int x;
    int y;
    COLORREF colour;
  };
  // Coordinates are the cell's corner plus a point inside the cell: the tens start at 53 - 13 =
  // 40, the thousands at 53 - 3 * 13 = 14, and both at row 1.
  const Pixel pixels[] = {
      {"tens 8: top segment lit", 40 + 5, 1 + 1, kRed},
      {"thousands 0: middle segment unlit", 14 + 5, 1 + 11, kDarkRed},
      {"thousands 0: upper left segment lit", 14 + 2, 1 + 5, kRed},
      {"units 5 as before: upper right segment unlit, its dot", 53 + 10, 1 + 5, kDarkRed},
      {"the border under the tens", 45, 24, kWhite},
      {"the border's corner", 0, 0, kGrey},
  };
  for (const Pixel& p : pixels) {
    SCOPED_TRACE(testing::Message() << p.name << " (" << p.x << ", " << p.y << ")");
    EXPECT_EQ(ColourName(screen.At(p.x, p.y)), ColourName(p.colour));
  }
}

TEST_F(LedCounterWindow, BorderIsASunkenFrameOverTheLightGreyBackground) {
  TLedCounter* counter = MakeCounter(31, 264, 5, 1, 0, 0);
  PixelCanvas canvas(67, 26);
  PaintInto(*counter, canvas);
  struct Pixel {
    const char* name;
    int x;
    int y;
    COLORREF colour;
  };
  // The grey lines cover row 0 up to column 65 and column 0 up to row 23; the white ones cover row
  // 24 and column 66, each from 1 on. The corners at (66, 0) and (0, 24) belong to neither pair
  // and keep the background.
  std::vector<Pixel> pixels = {
      {"top-left corner", 0, 0, kGrey},
      {"where the lines meet, top right", 66, 0, kLightGrey},
      {"where the lines meet, bottom left", 0, 24, kLightGrey},
      {"bottom-right corner", 66, 24, kWhite},
  };
  for (int x = 1; x <= 65; x += 16) pixels.push_back({"top row", x, 0, kGrey});
  for (int y = 1; y <= 23; y += 11) pixels.push_back({"left column", 0, y, kGrey});
  for (int x = 1; x <= 65; x += 16) pixels.push_back({"row 24", x, 24, kWhite});
  for (int y = 1; y <= 23; y += 11) pixels.push_back({"column 66", 66, y, kWhite});
  // The window is 26 rows high but the frame ends at row 24, so the last row stays background.
  for (int x = 0; x <= 66; x += 11) pixels.push_back({"row 25, background", x, 25, kLightGrey});
  for (const Pixel& p : pixels) {
    SCOPED_TRACE(testing::Message() << p.name << " (" << p.x << ", " << p.y << ")");
    EXPECT_EQ(ColourName(canvas.At(p.x, p.y)), ColourName(p.colour));
  }
}

TEST_F(LedCounterWindow, AnUnborderedCounterDrawsNothingItself) {
  TLedCounter* counter = MakeCounter(31, 264, 5, 0, 0, 0);
  PixelCanvas canvas(65, 24);
  PaintInto(*counter, canvas);
  // The four corners and a point in the area of a cell: the cells are windows of their own, so
  // even that point stays background here.
  for (const POINT p : {POINT{0, 0}, POINT{64, 0}, POINT{0, 23}, POINT{64, 23}, POINT{30, 12}}) {
    EXPECT_EQ(ColourName(canvas.At(p.x, p.y)), ColourName(kLightGrey)) << p.x << ", " << p.y;
  }
}

// The middle segment (7) at (5, 11): lit in an 8, the dotted unlit pattern in a 0 (column + row even).
TEST_F(LedCounterWindow, CellsShowTheirDigitPictures) {
  // The value 80 gives a 0 in cell 0, an 8 in cell 1 and a leading 0 in cell 2.
  TLedCounter* counter = MakeCounter(31, 264, 5, 1, 0, 80);
  struct Probe {
    const char* name;
    int cell;
    int x;
    int y;
    COLORREF colour;
  };
  // At (5, 11) the sum 16 is even, so an unlit middle segment has a dot there; at (6, 11) the sum
  // is 17 and the gap is black.
  const Probe probes[] = {
      {"units 0: top segment lit", 0, 5, 1, kRed},
      {"units 0: middle segment unlit, dotted", 0, 5, 11, kDarkRed},
      {"units 0: middle segment unlit, gap of the dots", 0, 6, 11, RGB(0, 0, 0)},
      {"tens 8: middle segment lit", 1, 5, 11, kRed},
      {"hundreds 0: a point is always black", 2, 0, 0, RGB(0, 0, 0)},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.name);
    PixelCanvas canvas(13, 23);
    PaintInto(*counter->Cells[p.cell], canvas);
    EXPECT_EQ(ColourName(canvas.At(p.x, p.y)), ColourName(p.colour));
  }
}

TEST_F(LedCounterWindow, StartTimerAcceptsOneToSixtySeconds) {
  struct Case {
    const char* name;
    std::int16_t seconds;
    bool started;
  };
  const Case cases[] = {
      {"0 is refused", 0, false},
      {"61 is refused", 61, false},
      {"-5 is refused", -5, false},
      {"60 starts a 60-second timer", 60, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TLedCounter* counter = MakeCounter(31, 264, 5, 1, 0, 0);
    EXPECT_EQ(counter->StartTimer(c.seconds), c.started);
    EXPECT_EQ(counter->TimerRunning != 0, c.started);
    EXPECT_EQ(counter->TimerSeconds, c.started ? c.seconds : 0);
    // Also called after a refused start, where it must leave both fields at zero.
    counter->StopTimer();
    EXPECT_EQ(counter->TimerRunning, 0);
    EXPECT_EQ(counter->TimerSeconds, 0);
    // KillTimer fails when the window has no timer of that id, which shows that the system's timer
    // is gone and not just the counter's fields reset.
    EXPECT_FALSE(KillTimer(counter->HWindow, TLedCounter::kTimerId)) << "StopTimer leaves no timer behind";
  }
}

TEST_F(LedCounterWindow, StartTimerNeedsTheWindow) {
  TLightGreyHost host;
  // Neither window is created, so the counter has no handle to set a timer on. Declared after its
  // parent, it is also destroyed before it.
  TLedCounter counter(&host, 0, 0, 5, 1, 0, 0);
  EXPECT_FALSE(counter.StartTimer(1));
  EXPECT_EQ(counter.TimerRunning, 0);
}

TEST_F(LedCounterWindow, TheOwnTimerCountsInSeconds) {
  TLedCounter* counter = MakeCounter(31, 264, 5, 1, 0, 41);
  ASSERT_TRUE(counter->StartTimer(1));
  const auto started = std::chrono::steady_clock::now();
  MSG message;
  // The five-second limit ends the test with a failed check, not a hang, if no tick arrives.
  while (counter->Value == 41 && std::chrono::steady_clock::now() - started < 5s) {
    if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      DispatchMessageW(&message);
    } else {
      // Sleeps until a message comes, but for at most 50 ms, so that the time limit is looked at
      // again.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
  }
  const auto elapsed = std::chrono::steady_clock::now() - started;
  counter->StopTimer();
  EXPECT_EQ(counter->Value, 42);
  // A little under one second allows for timer tolerance and for the clock being read after the
  // start; an interval taken as milliseconds would end far sooner.
  EXPECT_GE(elapsed, 900ms) << "the interval is in seconds";
  EXPECT_EQ(counter->ShownDigit[0], 2);
}

TEST_F(LedCounterWindow, TimerMessageOn99999ShowsAllZeros) {
  TLedCounter* counter = MakeCounter(31, 264, 5, 1, 0, 99999);
  // Sent directly, so the count is made before the call returns and no timer has to run.
  SendMessageW(counter->HWindow, WM_TIMER, 7, 0);
  // The value itself goes on to six digits; the five cells show only the lowest five of 100000,
  // all zeros.
  EXPECT_EQ(counter->Value, 100000);
  for (int cell = 0; cell < 5; ++cell) {
    EXPECT_EQ(counter->ShownDigit[cell], 0) << "cell " << cell;
    EXPECT_EQ(counter->Cells[cell]->Bitmap, counter->DigitBitmaps[0]) << "cell " << cell;
  }
}

// The digits and the colon come with the counter; the dash (the host's "not measured") only at its first
// ShowDashes, so that a described Windows 3.x machine holds eleven pictures a read-out. All go with the counter.
TEST_F(LedCounterWindow, ThePicturesAreLoadedAndReleasedWithTheCounter) {
  TLedCounter* counter = MakeCounter(31, 264, 5, 1, 0, 0);
  EXPECT_EQ(counter->DigitBitmaps[kLedDashPicture], nullptr) << "the dash before it is needed";
  counter->ShowDashes();
  // The handles are copied because the counter's own array is gone after the delete below.
  std::vector<HBITMAP> pictures(std::begin(counter->DigitBitmaps), std::end(counter->DigitBitmaps));
  ASSERT_EQ(pictures.size(), 12u);
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    BITMAP info{};
    // For a bitmap GetObjectW returns the size it filled in, and 0 for a handle that is not valid.
    ASSERT_EQ(GetObjectW(pictures[i], sizeof(info), &info), static_cast<int>(sizeof(info))) << "picture " << i;
    EXPECT_EQ(info.bmWidth, 13) << "picture " << i;
    EXPECT_EQ(info.bmHeight, 23) << "picture " << i;
  }
  EXPECT_EQ(counter->Cells[0]->Bitmap, pictures[kLedDashPicture]);
  counter->ShowDashes();
  EXPECT_EQ(counter->DigitBitmaps[kLedDashPicture], pictures[kLedDashPicture]) << "loaded once";
  delete counter;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    // GetObjectType returns 0 for a handle that no longer names a GDI object.
    EXPECT_EQ(GetObjectType(pictures[i]), 0u) << "picture " << i << " released";
  }
}

}  // namespace
}  // namespace galemetr::test
