// The shell's death: the real program waits hidden in the notification area of a desktop of its own (for which
// Wine starts an explorer.exe: the shell, with the desktop's window and its notification area), whose shell is
// then ended by its id; with no TaskbarCreated to follow, the window comes back within seconds so that it can
// be reached.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cwchar>
#include <optional>
#include <utility>
#include <string>

#include "tests/win/running_program.h"
#include "tests/win/win_test_support.h"

namespace galemetr::test {
namespace {

// A desktop of the test's own, so that ending its shell leaves the session's desktop and its shell alone. Named
// without a size in the prefix, it is no virtual desktop: the program's windows stay when the shell ends.
constexpr wchar_t kDesktop[] = L"GaleMetrShellDeath";

struct Found {
  const wchar_t* className;
  const wchar_t* caption;
  HWND window = nullptr;
};

BOOL CALLBACK FindOnDesktop(HWND window, LPARAM lParam) {
  auto& found = *reinterpret_cast<Found*>(lParam);
  if (found.className && WindowClassName(window) != found.className) return TRUE;
  if (found.caption && WindowText(window) != found.caption) return TRUE;
  found.window = window;
  return FALSE;
}

// The first top-level window of the desktop with the class or caption; null when none.
HWND FindWindowOnDesktop(const wchar_t* className, const wchar_t* caption) {
  HDESK desktop = OpenDesktopW(kDesktop, 0, FALSE, DESKTOP_READOBJECTS | DESKTOP_ENUMERATE);
  if (!desktop) return nullptr;
  Found found{className, caption};
  EnumDesktopWindows(desktop, &FindOnDesktop, reinterpret_cast<LPARAM>(&found));
  CloseDesktop(desktop);
  return found.window;
}

DWORD ProcessOf(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return process;
}

TEST(ShellDeath, AfterTheShellsProcessEndsTheWindowComesBackToBeReached) {
  TempFolder folder;
  SetEnvironmentVariableW(L"GALEMETR_INI", (folder.path() / L"GUSTVANE.INI").c_str());
  SetEnvironmentVariableW(L"GALEMETR_PROBE", L"");
  std::wstring commandLine = L"\"" + (RunnerFolder() / L"galemetr.exe").wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  wchar_t desktopName[64];
  wcscpy(desktopName, kDesktop);
  startup.lpDesktop = desktopName;
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
  SetEnvironmentVariableW(L"GALEMETR_INI", nullptr);
  SetEnvironmentVariableW(L"GALEMETR_PROBE", nullptr);
  CloseHandle(info.hThread);
  HWND window = nullptr;
  ASSERT_TRUE(Eventually([&] { return (window = FindWindowOnDesktop(nullptr, L"GVT 1.3")) != nullptr; },
                         std::chrono::milliseconds(20000)));
  // Ends the program at any early return; its own end is checked below.
  struct EndAtExit {
    HANDLE process;
    ~EndAtExit() {
      if (process) WaitForExit(process, 0);
    }
  } program{info.hProcess};
  // Its own style, not IsWindowVisible: that is false for every window while the desktop's own is not shown.
  const auto shown = [&] { return (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0; };
  ASSERT_TRUE(Eventually([&] { return IsIconic(window) && !shown(); })) << "it starts hidden in the notification area";
  // A sample or two with the icon in place.
  Sleep(2500);
  ASSERT_FALSE(shown());

  // The shell is the process of the desktop's notification area: ended by its id, as a user's task manager would.
  HWND tray = FindWindowOnDesktop(L"Shell_TrayWnd", nullptr);
  ASSERT_NE(tray, nullptr);
  const DWORD shellId = ProcessOf(tray);
  ASSERT_NE(shellId, GetProcessId(info.hProcess));
  HANDLE ending = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, shellId);
  ASSERT_NE(ending, nullptr);
  ASSERT_TRUE(TerminateProcess(ending, 1));
  ASSERT_EQ(WaitForSingleObject(ending, 5000), WAIT_OBJECT_0);
  CloseHandle(ending);

  // Within the sample interval (2 s) and the wait for a new taskbar (3 s), with room for a busy machine.
  // Under Wine the desktop's window is the shell's too and goes with it, so IsWindowVisible, which asks every
  // parent, says no for any window of the desktop: the window's own style says it is shown.
  EXPECT_TRUE(Eventually(shown, std::chrono::milliseconds(12000))) << "the window came back";
  EXPECT_TRUE(IsIconic(window)) << "minimised, where it can be restored";
  EXPECT_EQ(WaitForSingleObject(info.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the program runs on";

  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForExit(std::exchange(program.process, nullptr), 10000), std::optional<DWORD>(0));
}

}  // namespace
}  // namespace galemetr::test
