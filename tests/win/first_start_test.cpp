// The real program's first start: it runs until its main window is closed and leaves only the settings file.
#include <gtest/gtest.h>

#include "tests/win/running_program.h"
#include "tests/win/win_test_support.h"

namespace galemetr::test {
namespace {

TEST(FirstStart, WritesTheSectionAndTenLinesIntoAnEmptyFolderAndEndsWith0WhenClosed) {
  TempFolder folder;
  const auto ini = folder.path() / L"GUSTVANE.INI";
  RunningProgram program(RunnerFolder() / L"galemetr.exe", {{L"GALEMETR_INI", ini.wstring()}});
  ASSERT_TRUE(program.started()) << "galemetr.exe could not be started";
  HWND mainWindow = program.WaitForMainWindow();
  ASSERT_NE(mainWindow, nullptr) << "no main window captioned \"GVT 1.3\" appeared";

  EXPECT_TRUE(IsIconic(mainWindow)) << "Start Iconic is 1 by default";
  EXPECT_EQ(program.CloseAndWaitForEnd(mainWindow), std::optional<DWORD>(0));
  EXPECT_EQ(ReadFileBytes(ini),
            "[GaleMetr]\r\n"
            "Alarm Enabled=1\r\n"
            "Start Iconic=1\r\n"
            "Float on Top=1\r\n"
            "Wave Logo=1\r\n"
            "Test Seconds=2\r\n"
            "Global Memory Alarm=300\r\n"
            "User Heap Alarm %=80\r\n"
            "GDI Heap Alarm %=80\r\n"
            "Menu Heap Alarm %=80\r\n"
            "String Heap Alarm %=80\r\n");
  EXPECT_EQ(ListFolder(folder.path()), std::vector<std::filesystem::path>{L"GUSTVANE.INI"});
}

}  // namespace
}  // namespace galemetr::test
