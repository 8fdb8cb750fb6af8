// The real program asked from another process, as a screen reader asks it, on the described machine of today
// with a GDI leak: the rows' values in words with the leak's forecast, and the processes' window's rows.
#include <windows.h>

#include <oleacc.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "tests/win/accessibility_walk.h"
#include "tests/win/running_program.h"
#include "tests/win/win_test_support.h"

namespace galemetr::test {
namespace {

// Starts the program on a settings file and scenario named by its environment, then reads its
// windows through IAccessible calls. One test goes from the main window's three progress-bar rows
// to the table opened by a system command. Figures move while the program samples, so each walk is
// repeated until its condition holds, and the text checks then use that last walk.
class ComApartment {
 public:
  // S_FALSE, for a thread already initialised, also passes SUCCEEDED and needs its own
  // CoUninitialize; a failed call must have none, hence the flag.
  ComApartment() : joined_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~ComApartment() {
    if (joined_) CoUninitialize();
  }
  bool joined() const { return joined_; }

 private:
  bool joined_;
};

bool Contains(const std::wstring& text, const wchar_t* part) { return text.find(part) != std::wstring::npos; }

TEST(AccessibilityProgram, AReaderHearsTheLeakInTheRowsAndTheProcessesWindow) {
  ComApartment com;
  ASSERT_TRUE(com.joined());
  TempFolder folder;
  const std::filesystem::path ini = folder.path() / L"GUSTVANE.INI";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // program starts.
  std::ofstream(ini, std::ios::binary) << "[GaleMetr]\r\nStart Iconic=0\r\nFloat on Top=0\r\nAlarm Enabled=0\r\n"
                                          "Test Seconds=1\r\n";
  RunningProgram program(RunnerFolder() / L"galemetr.exe",
                         {{L"GALEMETR_INI", ini.wstring()},
                          {L"GALEMETR_PROBE", SourceTreeFile("scenarios/host-gdi-leak.scn").wstring()}});
  ASSERT_TRUE(program.started());
  HWND window = program.WaitForMainWindow();
  ASSERT_NE(window, nullptr);

  // From the eighth sample leaky.exe's forecast stands, and with it the GDI row's alarm.
  std::vector<AccessibleNode> rows;
  EXPECT_TRUE(Eventually([&] {
    rows = NodesWithRole(WalkClient(window), ROLE_SYSTEM_PROGRESSBAR);
    // The size test guards rows[1]; rfind from position 0 matches only a prefix, so "alarm below"
    // later in a value does not count.
    return rows.size() == 3 && rows[1].value.rfind(L"alarm, ", 0) == 0;
  }, std::chrono::milliseconds(30000))) << "no alarm in the GDI row's value";
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].name, L"Memory");
  EXPECT_TRUE(Contains(rows[0].value, L"% used, ")) << rows[0].value;
  EXPECT_TRUE(Contains(rows[0].value, L" MB free; alarm below 300 MB")) << rows[0].value;
  EXPECT_EQ(rows[1].name, L"GDI");
  EXPECT_TRUE(Contains(rows[1].value, L"leaky.exe: ")) << rows[1].value;
  // The count itself is left out because it depends on which sample was read.
  EXPECT_TRUE(Contains(rows[1].value, L" of 10,000 GDI objects, +")) << rows[1].value;
  EXPECT_TRUE(Contains(rows[1].value, L" an hour, full in about ")) << rows[1].value;
  EXPECT_EQ(rows[2].name, L"User");
  EXPECT_TRUE(Contains(rows[2].value, L" USER objects")) << rows[2].value;

  // Posting returns before the other process has handled the command, so the window must be waited
  // for.
  PostMessageW(window, WM_SYSCOMMAND, CM_PROCESSES, 0);
  HWND processes = program.WaitForWindow(nullptr, L"GUI Objects by Process");
  ASSERT_NE(processes, nullptr) << "no processes' window";
  std::vector<AccessibleNode> tableRows;
  EXPECT_TRUE(Eventually([&] {
    tableRows = NodesWithRole(WalkClient(processes), ROLE_SYSTEM_ROW);
    return tableRows.size() >= 2;
  }));
  ASSERT_GE(tableRows.size(), 2u);
  EXPECT_EQ(tableRows[0].name, L"Session");
  EXPECT_EQ(tableRows[1].name, L"leaky.exe") << "the soonest to reach its quota comes first";
  EXPECT_TRUE(Contains(tableRows[1].value, L"Id ")) << tableRows[1].value;
  // The fragment spans two columns: a row without a forecast would read "Growth an hour unknown"
  // and fail at the plus sign.
  EXPECT_TRUE(Contains(tableRows[1].value, L"% GDI, Growth an hour +")) << tableRows[1].value;
  EXPECT_TRUE(Contains(tableRows[1].value, L", Full in about ")) << tableRows[1].value;
  EXPECT_EQ(program.CloseAndWaitForEnd(window), std::optional<DWORD>(0));
}

}  // namespace
}  // namespace galemetr::test
