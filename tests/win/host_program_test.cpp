// The real program on the machine it runs on, read back from the screen: the memory alarm in MB, and the rows it
// cannot measure in dashes.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "sampling/host_probe_win.h"
#include "sampling/probe_procedures.h"
#include "tests/win/pixel_canvas.h"
#include "tests/win/running_program.h"
#include "tests/win/win_test_support.h"

namespace galemetr::test {
namespace {

// The main window's client on the host: three rows of 49 pixels from y 31.
constexpr int kClientWidth = 348;
constexpr int kClientHeight = 229;
constexpr int kMemoryTop = 31;
constexpr int kRowTops[] = {31, 80, 129};
// The bordered read-out of each row: five 13-pixel cells from x 265, one pixel below the row's top.
constexpr int kFirstCellLeft = 265;
constexpr int kCellWidth = 13;
constexpr int kCells = 5;

// The client as the screen shows it.
void CaptureClient(HWND window, PixelCanvas& canvas) {
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  HDC screen = GetDC(nullptr);
  BitBlt(canvas.dc(), 0, 0, kClientWidth, kClientHeight, screen, origin.x, origin.y, SRCCOPY);
  ReleaseDC(nullptr, screen);
}

// One pixel of each segment of the cell at (left, top) with what a dash shows there (the segment map of
// resources/pictures/led_segments.txt): the middle segment lit, the six others unlit, dark red on their dots.
struct SegmentPixel {
  int x, y;
  COLORREF dash;
};
constexpr SegmentPixel kSegmentPixels[] = {
    {6, 2, kDarkRed},  // top
    {10, 5, kDarkRed},   // upper right
    {10, 15, kDarkRed},  // lower right
    {6, 20, kDarkRed},   // bottom
    {2, 15, kDarkRed},   // lower left
    {2, 5, kDarkRed},    // upper left
    {6, 11, kRed},       // middle
    {3, 11, kRed},       // middle
};

::testing::AssertionResult ShowsDashes(const PixelCanvas& canvas, int rowTop) {
  for (int cell = 0; cell < kCells; ++cell) {
    const int left = kFirstCellLeft + kCellWidth * cell;
    for (const SegmentPixel& pixel : kSegmentPixels) {
      const COLORREF seen = canvas.At(left + pixel.x, rowTop + 1 + pixel.y);
      if (seen != pixel.dash) {
        return ::testing::AssertionFailure() << "cell " << cell << " pixel (" << pixel.x << ", " << pixel.y
                                             << "): " << Hex(seen) << ", a dash has " << Hex(pixel.dash);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The bell's outline pixels on the memory bar: its row 0 column 10, its left edge, its clapper.
bool MemoryBellShows(const PixelCanvas& canvas) {
  return canvas.At(116, kMemoryTop + 7) == kBlack && canvas.At(106, kMemoryTop + 12) == kBlack &&
         canvas.At(111, kMemoryTop + 18) == kBlack;
}

bool MemoryBarDrawn(const PixelCanvas& canvas) { return canvas.At(103, kMemoryTop + 12) == kRed; }

// Free memory as the program measures it on the host, in whole MB.
std::int64_t FreeMB() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  GlobalMemoryStatusEx(&status);
  return static_cast<std::int64_t>(status.ullAvailPageFile / (1024 * 1024));
}

class HostProgramTest : public ::testing::Test {
 protected:
  // Starts the program shown, floating, quiet, on the memory threshold; waits for a sample's bar; reads the
  // client back.
  void RunWithMemoryAlarm(std::int64_t alarm, PixelCanvas& canvas) {
    std::ofstream(ini_, std::ios::binary) << "[GaleMetr]\r\nStart Iconic=0\r\nFloat on Top=1\r\nAlarm Enabled=0\r\n"
                                             "Test Seconds=1\r\nGlobal Memory Alarm="
                                          << alarm << "\r\n";
    RunningProgram program(RunnerFolder() / L"galemetr.exe", {{L"GALEMETR_INI", ini_.wstring()}});
    ASSERT_TRUE(program.started());
    HWND window = program.WaitForMainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(Eventually([&] {
      CaptureClient(window, canvas);
      return MemoryBarDrawn(canvas);
    })) << "no memory bar was drawn";
    EXPECT_EQ(program.CloseAndWaitForEnd(window), std::optional<DWORD>(0));
  }

  void SetUp() override {
    HostProbe probe;
    if (ReadGdiHeap(probe) || ReadUserHeap(probe)) {
      GTEST_SKIP() << "this system measures GDI and USER; the dashes are for one that cannot (Wine)";
    }
  }

  TempFolder folder_;
  std::filesystem::path ini_ = folder_.path() / L"GUSTVANE.INI";
};

// Under Wine GDI and USER cannot be counted: their read-outs show five dashes, with no bar and no bell, while
// memory shows its figure. The memory threshold is MB: just above the free MB the bell shows, well below not.
TEST_F(HostProgramTest, MemoryAlarmIsInMBAndRowsNotMeasuredShowDashes) {
  const std::int64_t freeMB = FreeMB();
  if (freeMB + 1000 > 32767) GTEST_SKIP() << freeMB << " MB free: no 16-bit threshold lies above it";
  struct Case {
    const char* name;
    std::int64_t alarm;
    bool bell;
  };
  const Case cases[] = {
      {"just above the free MB", freeMB + 1000, true},
      {"well below the free MB", freeMB / 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.name << ": " << c.alarm << " MB, " << freeMB << " MB free");
    PixelCanvas canvas(kClientWidth, kClientHeight, kWhite);
    RunWithMemoryAlarm(c.alarm, canvas);
    if (HasFatalFailure()) return;
    EXPECT_EQ(MemoryBellShows(canvas), c.bell);
    EXPECT_FALSE(ShowsDashes(canvas, kRowTops[0])) << "memory is measured";
    for (int row : {1, 2}) {
      SCOPED_TRACE(row == 1 ? "GDI" : "USER");
      EXPECT_TRUE(ShowsDashes(canvas, kRowTops[row]));
      // No bar and no bell: the sunken frame's inside stays the background.
      EXPECT_EQ(canvas.Count(RECT{102, kRowTops[row] + 2, 252, kRowTops[row] + 23}, kLightGrey), 150 * 21);
    }
    if (HasFailure()) canvas.SavePng((std::string("host-") + (c.bell ? "bell" : "quiet") + ".png").c_str());
  }
}

}  // namespace
}  // namespace galemetr::test
