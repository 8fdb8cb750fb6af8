// The picture taker's "tip" on the real program while the notification area's balloon is up: it takes the
// tooltip the pointer raised over the window, never the balloon, and with no tooltip it says so.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

#include "tests/win/running_program.h"
#include "tests/win/win_test_support.h"

namespace galemetr::test {
namespace {

// A balloon of the notification area's that is up; null when none is.
HWND VisibleBalloon() {
  for (HWND tip = FindWindowW(TOOLTIPS_CLASSW, nullptr); tip;
       tip = FindWindowExW(nullptr, tip, TOOLTIPS_CLASSW, nullptr)) {
    if (IsWindowVisible(tip) && (GetWindowLongW(tip, GWL_STYLE) & TTS_BALLOON) != 0) return tip;
  }
  return nullptr;
}

// Runs the picture taker with the arguments; its exit status.
std::optional<DWORD> RunSnapshot(const std::wstring& arguments) {
  const std::wstring exe = (RunnerFolder() / L"window_snapshot.exe").wstring();
  std::wstring commandLine = L"\"" + exe + L"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &info)) {
    return std::nullopt;
  }
  CloseHandle(info.hThread);
  return WaitForExit(info.hProcess, 20000);
}

// A 24-bit BMP's width and height from its header.
std::optional<std::pair<int, int>> BmpSize(const std::filesystem::path& file) {
  const std::optional<std::string> bytes = ReadFileBytes(file);
  if (!bytes || bytes->size() < 26 || bytes->substr(0, 2) != "BM") return std::nullopt;
  const auto at = [&](std::size_t offset) {
    std::int32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>((*bytes)[offset + i]);
    return value;
  };
  return std::pair{at(18), std::abs(at(22))};
}

TEST(WindowSnapshotTool, TakesTheRowsTooltipNotTheBalloon) {
  TempFolder folder;
  const std::filesystem::path ini = folder.path() / L"GUSTVANE.INI";
  // leaky.exe holds 70 % of its GDI quota: over a threshold of 50 % from the first sample, so the balloon comes.
  std::ofstream(ini, std::ios::binary) << "[GaleMetr]\r\nStart Iconic=0\r\nFloat on Top=0\r\nAlarm Enabled=0\r\n"
                                          "GDI Heap Alarm %=50\r\n";
  const std::filesystem::path scenario = folder.path() / L"leak.scn";
  std::ofstream(scenario, std::ios::binary)
      << "[host]\nphysical memory = 8G\n[process]\nname = leaky\nimage = leaky.exe\nid = 6160\n"
         "[timeline]\nfree=4G gdi=9000 user=5000 leaky=7000/20\n";
  RunningProgram program(RunnerFolder() / L"galemetr.exe",
                         {{L"GALEMETR_INI", ini.wstring()}, {L"GALEMETR_PROBE", scenario.wstring()}});
  ASSERT_TRUE(program.started());
  HWND window = program.WaitForMainWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(Eventually([] { return VisibleBalloon() != nullptr; })) << "the balloon of the GDI alarm";
  RECT frame{};
  GetWindowRect(window, &frame);
  RECT balloon{};
  GetWindowRect(VisibleBalloon(), &balloon);
  RECT withBalloon{};
  UnionRect(&withBalloon, &frame, &balloon);

  // On the GDI row: the window with the row's tip, which stands near the pointer, not at the balloon's corner.
  const std::filesystem::path picture = folder.path() / L"tip.bmp";
  EXPECT_EQ(RunSnapshot(L"tip \"GVT 1.3\" 180 95 \"" + picture.wstring() + L"\""), std::optional<DWORD>(0));
  const std::optional<std::pair<int, int>> size = BmpSize(picture);
  ASSERT_TRUE(size.has_value());
  EXPECT_GE(size->first, frame.right - frame.left);
  EXPECT_GE(size->second, frame.bottom - frame.top);
  EXPECT_LT(size->second, withBalloon.bottom - withBalloon.top) << "the picture reaches down to the balloon";
  ASSERT_NE(VisibleBalloon(), nullptr) << "the balloon was up all along";

  // Below the rows no tool stands: no tip, and the balloon is not taken for one.
  const std::filesystem::path none = folder.path() / L"none.bmp";
  EXPECT_EQ(RunSnapshot(L"tip \"GVT 1.3\" 180 205 \"" + none.wstring() + L"\""), std::optional<DWORD>(4));
  EXPECT_FALSE(std::filesystem::exists(none));

  EXPECT_EQ(program.CloseAndWaitForEnd(window), std::optional<DWORD>(0));
}

}  // namespace
}  // namespace galemetr::test
