// The settings store on Windows files: replacing in one step, the read-only attribute, the folder made at need,
// saves at once from two threads, left-over new files, long paths, and encodings the system's profile reads.
#include <atomic>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "settings/monitor_settings.h"
#include "settings/settings_file.h"
#include "settings/settings_file_platform.h"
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


TEST(SettingsFileOnWindows, TwoThreadsSavingAtOnceAlwaysLeaveOneWholeFile) {
  TempFolder folder;
  const auto ini = folder.path() / L"GUSTVANE.INI";
  // Two copies whose settings differ in one value, each with its whole file as it saves it.
  MonitorSettings first;
  LoadSettings(first, ini);
  const std::string firstWhole = ReadFileBytes(ini).value_or("");
  MonitorSettings second = first;
  second.GlobalMemoryAlarm = 4444;
  SaveSettings(second, ini);
  const std::string secondWhole = ReadFileBytes(ini).value_or("");
  ASSERT_NE(firstWhole, secondWhole);

  std::atomic<int> running{2};
  const auto saveRepeatedly = [&](const MonitorSettings& s) {
    for (int i = 0; i < 300; ++i) SaveSettings(s, ini);
    --running;
  };
  std::thread firstSaver(saveRepeatedly, first);
  std::thread secondSaver(saveRepeatedly, second);
  int reads = 0;
  int mixed = 0;
  while (running > 0) {
    // Read as the program reads, sharing the file with a save that replaces it.
    const std::optional<std::string> seen = ReadWholeFile(ini);
    ++reads;
    if (seen && *seen != firstWhole && *seen != secondWhole) ++mixed;
  }
  firstSaver.join();
  secondSaver.join();
  EXPECT_EQ(mixed, 0) << "of " << reads << " reads";
  const std::string last = ReadFileBytes(ini).value_or("");
  EXPECT_TRUE(last == firstWhole || last == secondWhole) << last;
  EXPECT_EQ(ListFolder(folder.path()), std::vector<std::filesystem::path>{L"GUSTVANE.INI"});
}

TEST(SettingsFileOnWindows, APathLongerThanTheSystemTakesMakesNoFolders) {
  TempFolder folder;
  for (const std::size_t length : {std::size_t{MAX_PATH}, std::size_t{4868}}) {
    SCOPED_TRACE(length);
    const std::size_t folderLength = length - std::wstring(L"\\GUSTVANE.INI").size();
    std::filesystem::path deep = folder.path();
    while (folderLength - deep.native().size() > 200) deep /= std::wstring(199, L'd');
    deep /= std::wstring(folderLength - deep.native().size() - 1, L'e');
    const auto ini = deep / L"GUSTVANE.INI";
    ASSERT_EQ(ini.native().size(), length);
    MonitorSettings settings;
    LoadSettings(settings, ini);
    EXPECT_EQ(settings.TestSeconds, 2);
    EXPECT_FALSE(WriteFileAtomically(ini, "new"));
    EXPECT_TRUE(ListFolder(folder.path()).empty());
  }
}

TEST(SettingsFileOnWindows, NothingAtTheNewFilesNameIsWrittenThroughOrReplaced) {
  TempFolder folder;
  const auto taken = folder.path() / L"taken";
  WriteBytes(taken, "someone else's");
  std::filesystem::create_directory(folder.path() / L"folder");
  for (const auto& name : {taken, folder.path() / L"folder"}) {
    SCOPED_TRACE(name.filename().string());
    EXPECT_EQ(platform_files::WriteNewFile(name, "settings", folder.path() / L"GUSTVANE.INI"),
              platform_files::NewFileResult::NameTaken);
  }
  EXPECT_EQ(ReadFileBytes(taken), "someone else's");
}

// Sets a file's last-write time some minutes back.
void MakeOld(const std::filesystem::path& file, int minutes) {
  HANDLE handle = CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE) << file;
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER time{{now.dwLowDateTime, now.dwHighDateTime}};
  time.QuadPart -= static_cast<ULONGLONG>(minutes) * 60 * 10'000'000;
  const FILETIME old{time.LowPart, time.HighPart};
  EXPECT_TRUE(SetFileTime(handle, nullptr, nullptr, &old));
  CloseHandle(handle);
}

TEST(SettingsFileOnWindows, AtStartOurOldNewFilesAreRemovedAndNothingElse) {
  TempFolder folder;
  const auto ini = folder.path() / L"GUSTVANE.INI";
  const auto path = [&](const wchar_t* name) { return folder.path() / name; };
  WriteBytes(path(L"GUSTVANE.INI.77-1.tmp"), "crashed mid-save");
  WriteBytes(path(L"GUSTVANE.INI.77-2.tmp"), "a save in progress");
  WriteBytes(path(L"GUSTVANE.INI.77-3.tmp.txt"), "not ours");
  std::filesystem::create_directory(path(L"GUSTVANE.INI.77-4.tmp"));
  for (const wchar_t* old : {L"GUSTVANE.INI.77-1.tmp", L"GUSTVANE.INI.77-3.tmp.txt", L"GUSTVANE.INI.77-4.tmp"}) {
    MakeOld(path(old), 5);
  }
  MonitorSettings settings;
  LoadSettings(settings, ini);
  EXPECT_EQ(ListFolder(folder.path()),
            (std::vector<std::filesystem::path>{L"GUSTVANE.INI", L"GUSTVANE.INI.77-2.tmp",
                                                L"GUSTVANE.INI.77-3.tmp.txt", L"GUSTVANE.INI.77-4.tmp"}));
}

struct EncodingCase {
  const char* name;
  std::string mark;
  bool wide;
};

// The system's own profile functions read what we wrote, in every encoding, characters beyond ASCII included.
TEST(SettingsFileOnWindows, TheSystemsProfileFunctionsReadOurSavesInTheFilesEncoding) {
  const EncodingCase cases[] = {{"UTF-16 LE", "\xFF\xFE", true}, {"UTF-8 with its mark", "\xEF\xBB\xBF", false}};
  const std::wstring text = L"[Other]\r\nName=Gr\u00FC\u00DFe \u20AC\r\n[GaleMetr]\r\nTest Seconds=07\r\n";
  for (const EncodingCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const auto ini = folder.path() / L"GUSTVANE.INI";
    std::string bytes = c.mark;
    if (c.wide) {
      bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    } else {
      const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
      std::string utf8(static_cast<std::size_t>(size), '\0');
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size, nullptr,
                          nullptr);
      bytes += utf8;
    }
    WriteBytes(ini, bytes);
    MonitorSettings settings;
    LoadSettings(settings, ini);
    settings.GdiHeapAlarm = -5;
    SaveSettings(settings, ini);
    EXPECT_EQ(settings.TestSeconds, 7);
    EXPECT_EQ(ReadFileBytes(ini).value_or("").substr(0, c.mark.size()), c.mark);
    wchar_t name[64] = L"";
    GetPrivateProfileStringW(L"Other", L"Name", L"", name, 64, ini.c_str());
    EXPECT_EQ(std::wstring(name), L"Gr\u00FC\u00DFe \u20AC");
    EXPECT_EQ(GetPrivateProfileIntW(L"GaleMetr", L"Test Seconds", 0, ini.c_str()), 7u);
    wchar_t gdi[16] = L"";
    GetPrivateProfileStringW(L"GaleMetr", L"GDI Heap Alarm %", L"", gdi, 16, ini.c_str());
    EXPECT_EQ(std::wstring(gdi), L"-5");
    EXPECT_EQ(GetPrivateProfileIntW(L"GaleMetr", L"String Heap Alarm %", 0, ini.c_str()), 80u);
  }
}

}  // namespace
}  // namespace galemetr::test
