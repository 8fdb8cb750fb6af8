// The real program's first start: it runs until its main window is closed and leaves only the settings file,
// holding our section and ten lines in the file's own encoding.
#include <fstream>

#include <gtest/gtest.h>

#include "settings/settings_file.h"
#include "tests/win/running_program.h"
#include "tests/win/win_test_support.h"

namespace galemetr::test {
namespace {

constexpr char kFirstStartLines[] =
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
    "String Heap Alarm %=80\r\n";

// UTF-16 LE with its mark, of a text in ASCII.
std::string Utf16(const std::string& ascii) {
  std::string bytes = "\xFF\xFE";
  for (const char c : ascii) bytes += std::string{c, '\0'};
  return bytes;
}

// Starts the real program on the settings file, sees its main window come up minimised, as Start Iconic's
// default says, and closes it; the program must end with 0.
void StartMinimisedAndClose(const std::filesystem::path& ini) {
  RunningProgram program(RunnerFolder() / L"galemetr.exe", {{L"GALEMETR_INI", ini.wstring()}});
  ASSERT_TRUE(program.started()) << "galemetr.exe could not be started";
  HWND mainWindow = program.WaitForMainWindow();
  ASSERT_NE(mainWindow, nullptr) << "no main window captioned \"GVT 1.3\" appeared";
  EXPECT_TRUE(IsIconic(mainWindow)) << "Start Iconic is 1 by default";
  EXPECT_EQ(program.CloseAndWaitForEnd(mainWindow), std::optional<DWORD>(0));
}

struct FirstStartCase {
  const char* name;
  std::optional<std::string> before;  // nothing: no file at all
  std::string after;
};

TEST(FirstStart, WritesTheSectionAndTenLinesInTheFilesEncodingAndEndsWith0WhenClosed) {
  const FirstStartCase cases[] = {
      {"no file", std::nullopt, kFirstStartLines},
      {"an empty UTF-8 file with its mark", std::string("\xEF\xBB\xBF"),
       "\xEF\xBB\xBF" + std::string(kFirstStartLines)},
      {"an empty UTF-16 LE file (Notepad's Unicode)", std::string("\xFF\xFE"), Utf16(kFirstStartLines)},
  };
  for (const FirstStartCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const auto ini = folder.path() / L"GUSTVANE.INI";
    if (c.before) {
      std::ofstream(ini, std::ios::binary) << *c.before;
    }
    StartMinimisedAndClose(ini);
    EXPECT_EQ(ReadFileBytes(ini), c.after);
    EXPECT_EQ(ListFolder(folder.path()), std::vector<std::filesystem::path>{L"GUSTVANE.INI"});
  }
}

TEST(FirstStart, AFileOverTheSizeLimitIsLeftAsItWasAndTheDefaultsAreInForce) {
  TempFolder folder;
  const auto ini = folder.path() / L"GUSTVANE.INI";
  std::string before = "[GaleMetr]\r\nStart Iconic=0\r\n[Padding]\r\n";
  before.resize(kMaxSettingsFileBytes + 1, ';');
  std::ofstream(ini, std::ios::binary) << before;
  StartMinimisedAndClose(ini);  // not as the file's Start Iconic=0 says
  EXPECT_TRUE(ReadFileBytes(ini) == before) << "the file was changed";
  EXPECT_EQ(ListFolder(folder.path()), std::vector<std::filesystem::path>{L"GUSTVANE.INI"});
}

}  // namespace
}  // namespace galemetr::test
