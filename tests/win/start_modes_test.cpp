// Where the real program's window is once it has started, in each way it can start: the host with its defaults
// (Start Iconic=1, Tray Icon=1) in the notification area, the host with Tray Icon=0 and a described Windows 3.x
// machine as a minimised caption bar, a described machine of today in the notification area, and with
// Start Iconic=0 shown.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/win/running_program.h"
#include "tests/win/win_test_support.h"
#include "tests/win/window_test_helpers.h"

namespace galemetr::test {
namespace {

enum class Where { NotificationArea, CaptionBar, Shown };

const char* Named(Where where) {
  switch (where) {
    case Where::NotificationArea: return "the notification area";
    case Where::CaptionBar: return "a minimised caption bar";
    case Where::Shown: return "shown";
  }
  return "";
}

std::optional<Where> WhereIs(HWND window) {
  const bool visible = IsWindowVisible(window) != FALSE;
  const bool iconic = IsIconic(window) != FALSE;
  const bool icon = ShellHasIcon(window);
  if (!visible && iconic && icon) return Where::NotificationArea;
  if (visible && iconic && !icon) return Where::CaptionBar;
  if (visible && !iconic) return Where::Shown;
  return std::nullopt;
}

TEST(StartModes, TheWindowIsWhereTheSettingsAndTheMachineSay) {
  struct Case {
    const char* name;
    const char* settings;  // lines of [GaleMetr] after the defaults' own
    const char* scenario;  // empty for the host
    Where where;
  };
  const Case cases[] = {
      {"the host with its defaults", "", "", Where::NotificationArea},
      {"the host with Tray Icon=0", "Tray Icon=0\r\n", "", Where::CaptionBar},
      {"a described machine of today", "", "scenarios/host-steady.scn", Where::NotificationArea},
      {"a described Windows 3.1 machine", "", "scenarios/win31-heaps-found.scn", Where::CaptionBar},
      {"a described Windows 3.1 machine with Tray Icon=1", "Tray Icon=1\r\n", "scenarios/win31-heaps-found.scn",
       Where::CaptionBar},
      {"the host with Start Iconic=0", "Start Iconic=0\r\n", "", Where::Shown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::filesystem::path ini = folder.path() / L"GUSTVANE.INI";
    std::ofstream(ini, std::ios::binary) << "[GaleMetr]\r\nAlarm Enabled=0\r\n" << c.settings;
    std::vector<ChildEnvironment> environment{{L"GALEMETR_INI", ini.wstring()}};
    if (*c.scenario) environment.push_back({L"GALEMETR_PROBE", SourceTreeFile(c.scenario).wstring()});
    RunningProgram program(RunnerFolder() / L"galemetr.exe", environment);
    ASSERT_TRUE(program.started());
    HWND window = program.WaitForWindow(nullptr, L"GVT 1.3");
    ASSERT_NE(window, nullptr);
    std::optional<Where> where;
    EXPECT_TRUE(Eventually([&] { return (where = WhereIs(window)) == c.where; }))
        << "expected " << Named(c.where) << ", found " << (where ? Named(*where) : "neither");
    // And it stays there: a window on its way to the notification area passes through a caption bar.
    Sleep(1000);
    EXPECT_EQ(WhereIs(window), std::optional<Where>(c.where)) << "a second later";
    EXPECT_EQ(program.CloseAndWaitForEnd(window), std::optional<DWORD>(0));
  }
}

}  // namespace
}  // namespace galemetr::test
