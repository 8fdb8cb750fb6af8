// The real program's first start: the settings file it leaves in an empty folder.
#include <gtest/gtest.h>

#include "tests/win/win_test_support.h"

namespace galemetr::test {
namespace {

TEST(FirstStart, WritesTheSectionAndTenLinesIntoAnEmptyFolder) {
  TempFolder folder;
  const auto ini = folder.path() / L"GUSTVANE.INI";
  HANDLE process = StartProgram(RunnerFolder() / L"galemetr.exe", {{L"GALEMETR_INI", ini.wstring()}});
  ASSERT_NE(process, nullptr) << "galemetr.exe could not be started";
  auto status = WaitForExit(process, 30000);
  ASSERT_TRUE(status.has_value()) << "galemetr.exe did not end";
  EXPECT_EQ(*status, 0u);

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
