// The real program on a described machine of today with a GDI leak, read back from the screen: the GDI bar and
// its bell standing for the forecast before the quota is reached, and the "GUI Objects by Process" window.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>

#include "resources/resource_ids.h"
#include "tests/win/pixel_canvas.h"
#include "tests/win/running_program.h"
#include "tests/win/win_test_support.h"

namespace galemetr::test {
namespace {

constexpr int kClientWidth = 348;
constexpr int kClientHeight = 229;
constexpr int kGdiTop = 80;
constexpr int kProcessesWidth = 640;
constexpr int kProcessesHeight = 362;
// The processes' window: the first process row from y 56, 16 pixels a row, the columns from x 12.
constexpr RECT kFirstRow{12, 56, 628, 72};
constexpr RECT kSecondRow{12, 72, 628, 88};

void CaptureClient(HWND window, PixelCanvas& canvas, int width, int height) {
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  HDC screen = GetDC(nullptr);
  BitBlt(canvas.dc(), 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
  ReleaseDC(nullptr, screen);
}

// The bell's outline on the GDI bar, as on the memory bar one row up.
bool GdiBellShows(const PixelCanvas& canvas) {
  return canvas.At(116, kGdiTop + 7) == kBlack && canvas.At(106, kGdiTop + 12) == kBlack &&
         canvas.At(111, kGdiTop + 18) == kBlack;
}

// The table's own sunken box, so that a capture is known to show the processes' window and not what was on
// the screen before it came up there.
bool TableBoxShows(const PixelCanvas& canvas) {
  return canvas.At(6, 28) == kGrey && canvas.At(320, 28) == kGrey && canvas.At(632, 28) == kGrey &&
         canvas.At(6, 40) == kGrey && canvas.At(320, 53) == kGrey;
}

int OwnWindowsCaptioned(DWORD processId, const wchar_t* caption) {
  int count = 0;
  for (HWND window = FindWindowExW(nullptr, nullptr, nullptr, caption); window;
       window = FindWindowExW(nullptr, window, nullptr, caption)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    count += owner == processId && IsWindowVisible(window);
  }
  return count;
}

TEST(DescribedHostProgram, ALeakRaisesTheAlarmBeforeItsQuotaAndLeadsTheProcessesWindow) {
  TempFolder folder;
  const std::filesystem::path ini = folder.path() / L"GUSTVANE.INI";
  std::ofstream(ini, std::ios::binary) << "[GaleMetr]\r\nStart Iconic=0\r\nFloat on Top=0\r\nAlarm Enabled=0\r\n"
                                          "Test Seconds=1\r\n";
  RunningProgram program(RunnerFolder() / L"galemetr.exe",
                         {{L"GALEMETR_INI", ini.wstring()},
                          {L"GALEMETR_PROBE", SourceTreeFile("scenarios/host-gdi-leak.scn").wstring()}});
  ASSERT_TRUE(program.started());
  HWND window = program.WaitForMainWindow();
  ASSERT_NE(window, nullptr);

  // leaky.exe holds 70 % of its quota and more, under the default threshold of 80 % for 80 samples: the bell
  // comes from its forecast, once eight samples have given one.
  PixelCanvas canvas(kClientWidth, kClientHeight, kWhite);
  EXPECT_TRUE(Eventually([&] {
    CaptureClient(window, canvas, kClientWidth, kClientHeight);
    return GdiBellShows(canvas);
  }, std::chrono::milliseconds(30000))) << "no bell on the GDI bar";
  EXPECT_EQ(canvas.At(205, kGdiTop + 12), kGreen) << "the bar reaches past 68 %";
  EXPECT_EQ(canvas.At(222, kGdiTop + 12), kLightGrey) << "and stops short of 80 %";
  if (HasFailure()) canvas.SavePng("described-host-main.png");

  PostMessageW(window, WM_SYSCOMMAND, CM_PROCESSES, 0);
  HWND processes = program.WaitForShownWindow(nullptr, L"GUI Objects by Process");
  ASSERT_NE(processes, nullptr) << "no processes' window";
  EXPECT_EQ(GetWindow(processes, GW_OWNER), window);
  RECT client{};
  GetClientRect(processes, &client);
  EXPECT_EQ(client.right, kProcessesWidth);
  EXPECT_EQ(client.bottom, kProcessesHeight);
  // The leak comes first and in red, as a row that reaches its quota within 15 minutes; the next row is black.
  PixelCanvas table(kProcessesWidth, kProcessesHeight, kWhite);
  EXPECT_TRUE(Eventually([&] {
    CaptureClient(processes, table, kProcessesWidth, kProcessesHeight);
    return TableBoxShows(table) && table.Count(kFirstRow, kRed) > 100;
  })) << "the first row is not red";
  EXPECT_EQ(table.Count(kSecondRow, kRed), 0);
  EXPECT_GT(table.Count(kSecondRow, kBlack), 100);
  if (HasFailure()) table.SavePng("described-host-processes.png");

  // One at a time: asked again, the open window comes forward.
  // Sent, not posted: the count is made once the program has answered.
  DWORD_PTR answer = 0;
  EXPECT_NE(SendMessageTimeoutW(window, WM_SYSCOMMAND, CM_PROCESSES, 0, SMTO_NORMAL, 20000, &answer), 0);
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  EXPECT_EQ(OwnWindowsCaptioned(processId, L"GUI Objects by Process"), 1);

  // Its OK closes it; opened again, it goes with the main window.
  PostMessageW(processes, WM_COMMAND, MAKEWPARAM(CM_PROCESSES_OK, BN_CLICKED), 0);
  EXPECT_TRUE(Eventually([&] { return !IsWindow(processes); }));
  PostMessageW(window, WM_SYSCOMMAND, CM_PROCESSES, 0);
  processes = program.WaitForShownWindow(nullptr, L"GUI Objects by Process");
  ASSERT_NE(processes, nullptr);
  EXPECT_EQ(program.CloseAndWaitForEnd(window), std::optional<DWORD>(0));
}

}  // namespace
}  // namespace galemetr::test
