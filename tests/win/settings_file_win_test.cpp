// The settings store on Windows files: replacing in one step, the read-only attribute, the folder made at need.
#include <gtest/gtest.h>

#include "settings/monitor_settings.h"
#include "settings/settings_file.h"
#include "settings/settings_path.h"
#include "tests/win/win_test_support.h"

namespace galemetr::test {
namespace {

void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  ASSERT_TRUE(WriteFileAtomically(file, bytes));
}

TEST(SettingsFileOnWindows, ReplacesAnExistingFileAndLeavesNoTempFile) {
  TempFolder folder;
  const auto ini = folder.path() / L"GUSTVANE.INI";
  WriteBytes(ini, "[Other]\r\nKeep=me\r\n");
  MonitorSettings settings;
  LoadSettings(settings, ini);
  EXPECT_EQ(settings.TestSeconds, 2);
  EXPECT_EQ(ReadFileBytes(ini),
            "[Other]\r\nKeep=me\r\n[GaleMetr]\r\nAlarm Enabled=1\r\nStart Iconic=1\r\nFloat on Top=1\r\n"
            "Wave Logo=1\r\nTest Seconds=2\r\nGlobal Memory Alarm=300\r\nUser Heap Alarm %=80\r\n"
            "GDI Heap Alarm %=80\r\nMenu Heap Alarm %=80\r\nString Heap Alarm %=80\r\n");
  EXPECT_EQ(ListFolder(folder.path()), std::vector<std::filesystem::path>{L"GUSTVANE.INI"});
}

TEST(SettingsFileOnWindows, LeavesAReadOnlyFileAsItWas) {
  TempFolder folder;
  const auto ini = folder.path() / L"GUSTVANE.INI";
  const std::string original = "[GaleMetr]\r\nTest Seconds=07\r\n";
  WriteBytes(ini, original);
  ASSERT_TRUE(SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_READONLY));

  MonitorSettings settings;
  LoadSettings(settings, ini);
  EXPECT_EQ(settings.TestSeconds, 7) << "the values read stay in force";
  EXPECT_EQ(ReadFileBytes(ini), original);
  EXPECT_EQ(ListFolder(folder.path()), std::vector<std::filesystem::path>{L"GUSTVANE.INI"});
  SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(SettingsFileOnWindows, DefaultPlaceIsUnderAppDataAndItsFolderIsMade) {
  TempFolder folder;
  const EnvironmentLookup lookup = [&](std::string_view name) -> std::filesystem::path {
    return name == "APPDATA" ? folder.path() : std::filesystem::path();
  };
  const auto ini = SettingsFilePath(FolderConvention::Windows, lookup);
  EXPECT_EQ(ini, folder.path() / L"GaleMetr" / L"GUSTVANE.INI");
  MonitorSettings settings;
  LoadSettings(settings, ini);
  EXPECT_TRUE(std::filesystem::exists(ini));
}

}  // namespace
}  // namespace galemetr::test
