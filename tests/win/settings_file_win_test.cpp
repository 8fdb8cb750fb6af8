// The settings store on Windows files: replacing in one step, the read-only attribute, the folder made at need,
// saves at once from two threads, left-over new files, long paths, encodings the system's profile reads, and,
// as Wine meets them on the host, links, devices, files held open by others and planted names.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <initializer_list>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "settings/monitor_settings.h"
#include "settings/settings_file.h"
#include "settings/settings_file_platform.h"
#include "settings/settings_path.h"
#include "tests/finishes_within.h"
#include "tests/win/host_files.h"
#include "tests/win/win_test_support.h"

namespace galemetr::test {
namespace {

// Sets up a file's bytes through the store's own writer. An ASSERT needs a function that returns
// void, and a failure here leaves this helper but not the calling test, which runs on.
void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  ASSERT_TRUE(WriteFileAtomically(file, bytes));
}

// Loading also writes back: a file without the program's section gets it appended with all ten
// defaults, behind the foreign section, which stays byte for byte.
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
  // The settings file must be the one entry left, so a new file that a save made on its way would
  // show up here.
  EXPECT_EQ(ListFolder(folder.path()), std::vector<std::filesystem::path>{L"GUSTVANE.INI"});
}

// The file holds one key of ten, so a write-back would add the other nine and change the bytes.
// Equality with the original therefore shows that nothing was written.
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
  // Windows refuses to delete a read-only file, so the attribute is cleared before the folder is
  // cleared away. The checks above are EXPECTs, so a failed one still reaches this line.
  SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(SettingsFileOnWindows, DefaultPlaceIsUnderAppDataAndItsFolderIsMade) {
  TempFolder folder;
  // Takes the place of the real environment: APPDATA leads to the temp folder and every other name
  // gives an empty path, so the result does not depend on the user's own variables.
  const EnvironmentLookup lookup = [&](std::string_view name) -> std::filesystem::path {
    return name == "APPDATA" ? folder.path() : std::filesystem::path();
  };
  const auto ini = SettingsFilePath(FolderConvention::Windows, lookup);
  EXPECT_EQ(ini, folder.path() / L"GaleMetr" / L"GUSTVANE.INI");
  MonitorSettings settings;
  LoadSettings(settings, ini);
  // Nothing in the test makes the GaleMetr folder, so the file can exist only if the load made the
  // folder first.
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
  // The two contents are the references for the reads below. They differ in the memory alarm, 300
  // against 4444; if they were equal, content from one save could not be told from the other's.
  ASSERT_NE(firstWhole, secondWhole);

  std::atomic<int> running{2};
  std::atomic<int> failedSaves{0};
  // std::thread copies its arguments, so each thread saves from its own settings. The path and the
  // counters are shared by reference and must outlive both joins.
  const auto saveRepeatedly = [&](const MonitorSettings& s) {
    for (int i = 0; i < 300; ++i) {
      if (!SaveSettings(s, ini)) ++failedSaves;
    }
    // Counted down after a thread's last save, so the reading loop below ends once both threads
    // have finished saving.
    --running;
  };
  std::thread firstSaver(saveRepeatedly, first);
  std::thread secondSaver(saveRepeatedly, second);
  int reads = 0;
  int mixed = 0;
  int failedReads = 0;
  // Problems are counted here and checked after the joins. An ASSERT in this loop could return
  // while the threads are still joinable, and destroying a joinable std::thread ends the process.
  while (running > 0) {
    // Read as the program reads, sharing the file with a save that replaces it; now and then, as copies that
    // start read it (under Wine a rename over a file that is open at that moment is refused until it closes).
    Sleep(2);
    const std::optional<std::string> seen = ReadWholeFile(ini);
    ++reads;
    // A read that fails is counted apart from a mixed one: a save must leave no moment in which
    // the file is missing or cannot be read.
    if (!seen) ++failedReads;
    if (seen && *seen != firstWhole && *seen != secondWhole) ++mixed;
  }
  firstSaver.join();
  secondSaver.join();
  EXPECT_EQ(mixed, 0) << "of " << reads << " reads";
  EXPECT_EQ(failedReads, 0) << "of " << reads << " reads";
  EXPECT_EQ(failedSaves, 0) << "of 600 saves";
  // Both threads have ended, so the file now holds what the last save wrote, whichever thread made
  // it.
  const std::string last = ReadFileBytes(ini).value_or("");
  EXPECT_TRUE(last == firstWhole || last == secondWhole) << last;
  EXPECT_EQ(ListFolder(folder.path()), std::vector<std::filesystem::path>{L"GUSTVANE.INI"});
}

// MAX_PATH is 260 with the closing null, so a path of 260 characters is the first that is too
// long. The load must keep the defaults, and no part of the folder chain may be left behind.
TEST(SettingsFileOnWindows, APathLongerThanTheSystemTakesMakesNoFolders) {
  TempFolder folder;
  for (const std::size_t length : {std::size_t{MAX_PATH}, std::size_t{4868}}) {
    SCOPED_TRACE(length);
    // The file's name with its backslash takes 13 characters, which leaves 247 for the folder when
    // the length is 260.
    const std::size_t folderLength = length - std::wstring(L"\\GUSTVANE.INI").size();
    std::filesystem::path deep = folder.path();
    while (folderLength - deep.native().size() > 200) deep /= std::wstring(199, L'd');
    // The -1 is for the separator that /= adds. With a temp folder of 47 characters the last name
    // gets 247 - 47 - 1 = 199 letters, and 47 + 1 + 199 + 13 = 260.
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
  // A file and a folder are both tried, since each can hold a name. Both must be reported as
  // NameTaken, which tells a clash of names from other failures, and the file's content must
  // survive.
  for (const auto& name : {taken, folder.path() / L"folder"}) {
    SCOPED_TRACE(name.filename().string());
    EXPECT_EQ(platform_files::WriteNewFile(name, "settings", folder.path() / L"GUSTVANE.INI"),
              platform_files::NewFileResult::NameTaken);
  }
  EXPECT_EQ(ReadFileBytes(taken), "someone else's");
}

// Sets a file's last-write time some minutes back.
void MakeOld(const std::filesystem::path& file, int minutes) {
  // FILE_FLAG_BACKUP_SEMANTICS lets CreateFileW open a folder as well, which the clean-up test
  // needs for its a4 entry. The right to write attributes is enough for SetFileTime.
  HANDLE handle = CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE) << file;
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  // The two halves are joined into one 64-bit number so that the subtraction can borrow from the
  // high half.
  ULARGE_INTEGER time{{now.dwLowDateTime, now.dwHighDateTime}};
  // A FILETIME counts units of 100 ns, 10,000,000 to the second. Five minutes are 3,000,000,000
  // units, more than an int holds, so the cast comes before the multiplication.
  time.QuadPart -= static_cast<ULONGLONG>(minutes) * 60 * 10'000'000;
  const FILETIME old{time.LowPart, time.HighPart};
  EXPECT_TRUE(SetFileTime(handle, nullptr, nullptr, &old));
  CloseHandle(handle);
}

// Each name differs from a removable one in a single point: a1 is old and fits the pattern, a2 is
// fresh, a3 has a further ending, and a4 is a folder. Only a1 may go.
TEST(SettingsFileOnWindows, AtStartOurOldNewFilesAreRemovedAndNothingElse) {
  TempFolder folder;
  const auto ini = folder.path() / L"GUSTVANE.INI";
  const auto path = [&](const wchar_t* name) { return folder.path() / name; };
  WriteBytes(path(L"GUSTVANE.INI.00000000000000a1.tmp"), "crashed mid-save");
  WriteBytes(path(L"GUSTVANE.INI.00000000000000a2.tmp"), "a save in progress");
  WriteBytes(path(L"GUSTVANE.INI.00000000000000a3.tmp.txt"), "not ours");
  std::filesystem::create_directory(path(L"GUSTVANE.INI.00000000000000a4.tmp"));
  for (const wchar_t* old : {L"GUSTVANE.INI.00000000000000a1.tmp", L"GUSTVANE.INI.00000000000000a3.tmp.txt",
                             L"GUSTVANE.INI.00000000000000a4.tmp"}) {
    // The age is set after the entries are made, because writing a file sets its time to now. The
    // a2 file is left out and so stays a few moments old.
    MakeOld(path(old), 5);
  }
  MonitorSettings settings;
  LoadSettings(settings, ini);
  // The lists are compared in order, here by name. GUSTVANE.INI is new: it did not exist before,
  // and the load wrote it.
  EXPECT_EQ(ListFolder(folder.path()),
            (std::vector<std::filesystem::path>{L"GUSTVANE.INI", L"GUSTVANE.INI.00000000000000a2.tmp",
                                                L"GUSTVANE.INI.00000000000000a3.tmp.txt",
                                                L"GUSTVANE.INI.00000000000000a4.tmp"}));
}

// One encoding of the settings file: the byte order mark it starts with, and whether the text
// after it is UTF-16 or is converted to UTF-8.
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
      // On Windows wchar_t is a 16-bit little-endian unit, so the string's memory is UTF-16 LE
      // already: the letter G becomes the bytes 47 00.
      bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    } else {
      // The first call has no buffer and returns the size needed. The length is passed in place of
      // -1, so no closing null is counted or written into the file.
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
    // The save must write in the encoding it found: without its mark, the same text would be read
    // differently.
    EXPECT_EQ(ReadFileBytes(ini).value_or("").substr(0, c.mark.size()), c.mark);
    wchar_t name[64] = L"";
    // This key is not one of the program's. Its umlaut, sharp s and euro sign show that a save
    // carries foreign text through the file's encoding unharmed.
    GetPrivateProfileStringW(L"Other", L"Name", L"", name, 64, ini.c_str());
    EXPECT_EQ(std::wstring(name), L"Gr\u00FC\u00DFe \u20AC");
    EXPECT_EQ(GetPrivateProfileIntW(L"GaleMetr", L"Test Seconds", 0, ini.c_str()), 7u);
    wchar_t gdi[16] = L"";
    // Fetched as text because GetPrivateProfileIntW returns an unsigned number, which would not
    // show -5 as it was written.
    GetPrivateProfileStringW(L"GaleMetr", L"GDI Heap Alarm %", L"", gdi, 16, ini.c_str());
    EXPECT_EQ(std::wstring(gdi), L"-5");
    // The original file had no such key, so the 80 comes from the save, which adds the keys that
    // are missing.
    EXPECT_EQ(GetPrivateProfileIntW(L"GaleMetr", L"String Heap Alarm %", 0, ini.c_str()), 80u);
  }
}

// The names fit the clean-up's pattern and their files are old, yet they lead to files with other
// names too. Neither the clean-up nor the save may delete or empty what they lead to.
TEST(SettingsFileOnWindows, ALinkNamedLikeAnOldNewFileLeavesWhatItLeadsToAsItWas) {
  TempFolder folder;
  const auto ini = folder.path() / L"GUSTVANE.INI";
  const std::string settingsBefore = "[Other]\r\nKeep=me\r\n";
  WriteBytes(ini, settingsBefore);
  WriteBytes(folder.path() / L"thesis.txt", "four years of work");
  const wchar_t* toThesis = L"GUSTVANE.INI.00000000000000b1.tmp";
  const wchar_t* toSettings = L"GUSTVANE.INI.00000000000000b2.tmp";
  const wchar_t* secondName = L"GUSTVANE.INI.00000000000000b3.tmp";
  HostFiles host(folder.path());
  host.Link(L"thesis.txt", toThesis);
  host.Link(L"GUSTVANE.INI", toSettings);
  // A second name for the same file shares its last-write time, so ageing thesis.txt through the
  // first link ages this name as well. That is why the loop below leaves it out.
  host.SecondName(L"thesis.txt", secondName);
  // Old enough to be taken for a crashed save's file (the time is set on what the links lead to).
  for (const wchar_t* name : {toThesis, toSettings}) MakeOld(folder.path() / name, 5);

  MonitorSettings settings;
  ASSERT_TRUE(LoadSettings(settings, ini));
  EXPECT_EQ(ReadFileBytes(folder.path() / L"thesis.txt"), "four years of work");
  // Only the beginning is compared, since the load appends the program's own section to the file.
  EXPECT_EQ(ReadFileBytes(ini).value_or("").substr(0, settingsBefore.size()), settingsBefore);
  for (const wchar_t* name : {toThesis, toSettings, secondName}) {
    // The links are looked through, so PlainFile means that the name is still there and still
    // leads to a file.
    EXPECT_EQ(platform_files::Inspect(folder.path() / name).kind, platform_files::PathKind::PlainFile) << name;
  }
}

TEST(SettingsFileOnWindows, ALinkedSettingsFileIsSavedWhereItLeadsAndStaysALink) {
  TempFolder folder;
  std::filesystem::create_directory(folder.path() / L"real");
  const auto real = folder.path() / L"real" / L"GUSTVANE.INI";
  WriteBytes(real, "[Other]\r\nKeep=me\r\n[GaleMetr]\r\nTest Seconds=07\r\n");
  HostFiles host(folder.path());
  // The host makes the link, so its target is written with a forward slash, relative to the folder
  // that holds the link.
  host.Link(L"real/GUSTVANE.INI", L"GUSTVANE.INI");
  const auto ini = folder.path() / L"GUSTVANE.INI";

  MonitorSettings settings;
  ASSERT_TRUE(LoadSettings(settings, ini));
  EXPECT_EQ(settings.TestSeconds, 7);
  settings.UserHeapAlarm = 55;
  ASSERT_TRUE(SaveSettings(settings, ini));
  // Read from the file in real/ and not through the link, which shows that the save reached the
  // link's target.
  EXPECT_EQ(GetPrivateProfileIntW(L"GaleMetr", L"User Heap Alarm %", 0, real.c_str()), 55u);
  // The foreign section is 18 bytes long: 9 for "[Other]" and 9 for "Keep=me", each with its line
  // end.
  EXPECT_EQ(ReadFileBytes(real).value_or("").substr(0, 18), "[Other]\r\nKeep=me\r\n");
  // Still a link: what it names is the file in real/.
  const platform_files::PathFacts facts = platform_files::Inspect(ini);
  // If the save had put a plain file in the link's place, the resolved path would end in the temp
  // folder's own name and not in real.
  EXPECT_TRUE(facts.real.native().ends_with(L"\\real\\GUSTVANE.INI")) << facts.real.string();
  EXPECT_EQ(ListFolder(folder.path() / L"real"), std::vector<std::filesystem::path>{L"GUSTVANE.INI"});
}

// Putting a new file in the place of one name would leave the other name with the old content. A
// file with a link count above one must therefore be written in place.
TEST(SettingsFileOnWindows, AFileOfTwoNamesIsSavedInPlaceSoThatBothNamesKeepIt) {
  TempFolder folder;
  const auto ini = folder.path() / L"GUSTVANE.INI";
  WriteBytes(ini, "[Other]\r\nKeep=me\r\n");
  HostFiles host(folder.path());
  host.SecondName(L"GUSTVANE.INI", L"second.ini");
  MonitorSettings settings;
  settings.TestSeconds = 9;
  ASSERT_TRUE(SaveSettings(settings, ini));
  const std::optional<std::string> saved = ReadFileBytes(ini);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->substr(0, 18), "[Other]\r\nKeep=me\r\n");
  EXPECT_EQ(GetPrivateProfileIntW(L"GaleMetr", L"Test Seconds", 0, ini.c_str()), 9u);
  // Equal bytes alone could come from two separate files; the link count of 2 below shows that it
  // is still one file.
  EXPECT_EQ(ReadFileBytes(folder.path() / L"second.ini"), saved) << "the second name was split off";
  EXPECT_EQ(platform_files::Inspect(ini).links, 2u);
  EXPECT_EQ(ListFolder(folder.path()), (std::vector<std::filesystem::path>{L"GUSTVANE.INI", L"second.ini"}));
}

TEST(SettingsFileOnWindows, ALinkLeadingNowhereOrToItselfIsNeitherReplacedNorFollowed) {
  // The first target has neither a file nor a folder behind it; the second makes the link lead to
  // itself, an endless loop.
  for (const wchar_t* target : {L"nowhere/GUSTVANE.INI", L"GUSTVANE.INI"}) {
    SCOPED_TRACE(std::filesystem::path(target).string());
    TempFolder folder;
    HostFiles host(folder.path());
    host.Link(target, L"GUSTVANE.INI");
    const auto ini = folder.path() / L"GUSTVANE.INI";
    MonitorSettings settings;
    const SaveResult saved = LoadSettings(settings, ini);
    EXPECT_EQ(saved.failure, SaveFailure::Unreachable);
    EXPECT_EQ(settings.TestSeconds, 2);
    EXPECT_EQ(platform_files::Inspect(ini).kind, platform_files::PathKind::Unreachable) << "still the link";
    // Other tests expect a missing folder to be made. Behind a dangling link it must not be, or
    // the save would create things wherever the link points.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / L"nowhere"));
  }
}

TEST(SettingsFileOnWindows, ASaveWhileAnotherProgramHoldsTheFileOpenLandsOrIsReported) {
  TempFolder folder;
  const auto ini = folder.path() / L"GUSTVANE.INI";
  MonitorSettings settings;
  ASSERT_TRUE(LoadSettings(settings, ini));
  const auto hold = [&](DWORD sharing) {
    return CreateFileW(ini.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  // Held for a moment, as a reader, an indexer or a virus scanner holds it: with every kind of sharing, and
  // with reading shared only.
  for (const DWORD sharing : {DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE}, DWORD{FILE_SHARE_READ}}) {
    SCOPED_TRACE(sharing);
    const HANDLE brief = hold(sharing);
    ASSERT_NE(brief, INVALID_HANDLE_VALUE);
    // The file is let go after 300 ms, well within the time a save goes on trying (at least 1.5 s,
    // as measured below), so the save must succeed.
    std::thread release([brief] {
      Sleep(300);
      CloseHandle(brief);
    });
    // The flags make a different value in each round, 1007 for sharing everything and 1001 for
    // reading only, so a value left from the round before cannot pass.
    settings.GlobalMemoryAlarm = static_cast<std::int16_t>(1000 + sharing);
    const SaveResult saved = SaveSettings(settings, ini);
    // Joined before the checks, so the holder's handle is closed when the profile function opens
    // the file.
    release.join();
    EXPECT_TRUE(saved);
    EXPECT_EQ(GetPrivateProfileIntW(L"GaleMetr", L"Global Memory Alarm", 0, ini.c_str()), 1000u + sharing);
  }
  {
    SCOPED_TRACE("held for longer than the retries last");
    const std::string before = ReadFileBytes(ini).value_or("");
    // Sharing reading only keeps others from writing, deleting or replacing the file. The handle
    // stays open until the save has returned, so no retry can succeed.
    const HANDLE holder = hold(FILE_SHARE_READ);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    settings.GlobalMemoryAlarm = 3333;
    const auto start = std::chrono::steady_clock::now();
    const SaveResult saved = SaveSettings(settings, ini);
    const auto took = std::chrono::steady_clock::now() - start;
    CloseHandle(holder);
    EXPECT_EQ(saved.failure, SaveFailure::InUse);
    // The lower bound shows that the save kept trying and did not give up at the first refusal;
    // the upper bound shows that it does not hold its caller up without end.
    EXPECT_GE(took, std::chrono::milliseconds(1500));
    EXPECT_LT(took, std::chrono::milliseconds(4000));
    EXPECT_EQ(ReadFileBytes(ini), before);
    EXPECT_EQ(ListFolder(folder.path()), std::vector<std::filesystem::path>{L"GUSTVANE.INI"});
  }
}

// The path is copied into the call but the settings are held by reference. A load that outlasts
// the limit still refers to them, so the caller must pass settings that outlive it.
std::optional<SaveResult> LoadWithin(MonitorSettings& settings, const std::filesystem::path& ini,
                                     std::chrono::seconds limit) {
  return FinishesWithin(limit, [&settings, ini] { return LoadSettings(settings, ini); });
}

TEST(SettingsFileOnWindows, ADeviceOrAPipeAsTheSettingsFileIsLeftAloneAtOnce) {
  TempFolder folder;
  HostFiles host(folder.path());
  host.Fifo(L"fifo");
  host.Link(L"/dev/null", L"null-link");
  for (const std::filesystem::path& device :
       {std::filesystem::path(L"COM1"), std::filesystem::path(L"Z:\\dev\\null"), folder.path() / L"null-link",
        folder.path() / L"fifo", std::filesystem::path(L"Z:\\dev\\tty")}) {
    SCOPED_TRACE(device.string());
    static MonitorSettings settings;  // outlives a load that never ends
    // The static object keeps its values from one round to the next, so it is set back to the
    // defaults, which the checks below expect to find untouched.
    settings = MonitorSettings{};
    const std::optional<SaveResult> saved = LoadWithin(settings, device, std::chrono::seconds(3));
    ASSERT_TRUE(saved) << "the load did not end";
    EXPECT_FALSE(*saved);
    EXPECT_EQ(settings.TestSeconds, 2);
    EXPECT_EQ(settings.GlobalMemoryAlarm, 300);
  }
}

TEST(SettingsFileOnWindows, EachRefusalNamesItsRealCause) {
  TempFolder folder;
  HostFiles host(folder.path());
  host.Fifo(L"fifo");
  host.Link(L"nowhere", L"dangling");
  const auto held = folder.path() / L"held.ini";
  WriteBytes(held, "[GaleMetr]\r\n");
  // Held open by another program that shares neither reading nor deleting.
  const HANDLE holder = CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  const std::wstring device = L"it is a device, not a file";
  // The bare names carry no folder. With aux.ini the ending does not free the reserved name, and
  // the pipe path is refused by its form, as the test creates no such pipe.
  const struct {
    std::filesystem::path file;
    std::wstring reason;
  } cases[] = {
      {L"LPT1", device},
      {L"CON", device},
      {L"CONIN$", device},
      {L"CONOUT$", device},
      {L"PRN", device},
      {L"aux.ini", device},
      {L"\\\\.\\pipe\\x", L"it is a pipe, not a file"},
      {folder.path() / L"fifo", L"it is a pipe, not a file"},
      {folder.path(), L"it is a folder, not a file"},
      {folder.path() / L"dangling", L"it is a link that leads nowhere or cannot be followed"},
      {held, L"another program holds it open, so it is left as it is"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.string());
    static MonitorSettings settings;  // outlives a load that never ends
    settings = MonitorSettings{};
    const std::optional<SaveResult> saved = LoadWithin(settings, c.file, std::chrono::seconds(3));
    ASSERT_TRUE(saved) << "the load did not end";
    // The user's whole sentence is compared, for example "The settings could not be saved to LPT1:
    // it is a device, not a file."
    EXPECT_EQ(SaveFailureMessage(c.file, *saved),
              L"The settings could not be saved to " + c.file.wstring() + L": " + c.reason + L".");
  }
  // Closed before the last check, because the read below would be refused while this handle shares
  // nothing.
  CloseHandle(holder);
  EXPECT_EQ(ReadFileBytes(held), std::optional<std::string>("[GaleMetr]\r\n"));
}

TEST(SettingsFileOnWindows, ThousandsOfNamesPlantedForThisProcessDoNotStopASave) {
  TempFolder folder;
  const auto ini = folder.path() / L"GUSTVANE.INI";
  // The names a save could take if they followed from the process id and a count of saves.
  const std::wstring id = std::to_wstring(GetCurrentProcessId());
  // Plants the names with counts 0 to 3199. CREATE_NEW fails on a name that exists, so each round
  // is sure to have added one file.
  for (int counter = 0; counter < 3200; ++counter) {
    const auto planted = folder.path() / (L"GUSTVANE.INI." + id + L"-" + std::to_wstring(counter) + L".tmp");
    const HANDLE made = CreateFileW(planted.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
    ASSERT_NE(made, INVALID_HANDLE_VALUE);
    CloseHandle(made);
  }
  MonitorSettings settings;
  EXPECT_TRUE(LoadSettings(settings, ini));
  EXPECT_EQ(GetPrivateProfileIntW(L"GaleMetr", L"Test Seconds", 0, ini.c_str()), 2u);
  // 3200 planted files and the settings file: the save left no file of its own behind, and the
  // clean-up took none of the planted ones.
  EXPECT_EQ(ListFolder(folder.path()).size(), 3201u);
}

// Runs the call once and gives its time in whole milliseconds, cut off and not rounded: 1.9 ms
// gives 1. The steady clock does not jump when the system's time is set.
template <typename Call>
std::chrono::milliseconds TimeOf(Call call) {
  const auto start = std::chrono::steady_clock::now();
  call();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

// 20,000 names of the new files' pattern, made by the host in a moment (Win32 under Wine takes many seconds):
// 10,000 of a save in progress and 10,000 of a crashed save, from 1970.
void PlantTwentyThousandNames(const std::filesystem::path& folder) {
  // The stream is a temporary, closed at the end of this statement, so the script is complete on
  // disk before the host is asked to run it.
  std::ofstream(folder / L"plant.py")
      << "import os\n"
         "for n in range(1, 20001):\n"
         "    name = 'GUSTVANE.INI.%016x.tmp' % n\n"
         "    open(name, 'w').close()\n"
         "    if n > 10000: os.utime(name, (0, 0))\n"
         "open('planted', 'w').close()\n";
  // The script creates the file named planted as its last act, so once that is there all the names
  // are too. Its names are relative, so it has to run in this folder.
  ASSERT_TRUE(RunOnHost(folder, L"/usr/bin/python3", L"plant.py", [&] { return !IsMissing(folder / L"planted"); }));
}

void RemovePlantedNames(const std::filesystem::path& folder) {
  // The pattern asks for a further part and .tmp after GUSTVANE.INI, so the settings file itself
  // stays.
  std::ofstream(folder / L"clean.py")
      << "import glob, os\n"
         "for name in glob.glob('GUSTVANE.INI.*.tmp'): os.remove(name)\n"
         "open('cleaned', 'w').close()\n";
  EXPECT_TRUE(RunOnHost(folder, L"/usr/bin/python3", L"clean.py", [&] { return !IsMissing(folder / L"cleaned"); }));
}

TEST(SettingsFileOnWindows, TwentyThousandPlantedNamesHoldUpTheStartByLessThan100MsAndTheCleanUpIsBounded) {
  // The settings file is there, as at every start but the first.
  TempFolder empty;
  MonitorSettings settings;
  ASSERT_TRUE(ReadSettingsAndWriteBack(settings, empty.path() / L"GUSTVANE.INI"));
  // The second run is the one measured: the first had to create the file, while this one finds it
  // there like the run among the planted names.
  const auto base = TimeOf([&] { EXPECT_TRUE(ReadSettingsAndWriteBack(settings, empty.path() / L"GUSTVANE.INI")); });
  TempFolder folder;
  const auto ini = folder.path() / L"GUSTVANE.INI";
  ASSERT_TRUE(ReadSettingsAndWriteBack(settings, ini));
  PlantTwentyThousandNames(folder.path());
  ASSERT_EQ(ListFolder(folder.path()).size(), 20003u);  // and plant.py, planted
  // What the window waits for: the read and the write-back, the clean-up being on a thread of its own.
  const auto start = TimeOf([&] { EXPECT_TRUE(ReadSettingsAndWriteBack(settings, ini)); });
  // The time in the empty folder is subtracted, so the limit applies to what the planted names add
  // and depends less on the machine's speed.
  EXPECT_LT(start - base, std::chrono::milliseconds(100)) << start.count() << " ms against " << base.count() << " ms";
  // The clean-up removes 32 of the old ones at a start, and ends within a second.
  const auto cleanUp = TimeOf([&] { RemoveStaleTemporaryFiles(ini); });
  // 19,971 entries stay of 20,003, although 10,000 of them are old enough to go: the number
  // removed in one run is capped, so the time is too.
  EXPECT_EQ(ListFolder(folder.path()).size(), 20003u - 32);
  EXPECT_LT(cleanUp, std::chrono::milliseconds(1000)) << cleanUp.count() << " ms";
  std::fprintf(stderr, "20,000 planted names: start %lld ms (empty folder %lld ms), clean-up %lld ms\n",
               static_cast<long long>(start.count()), static_cast<long long>(base.count()),
               static_cast<long long>(cleanUp.count()));
  RemovePlantedNames(folder.path());
}

TEST(SettingsFileOnWindows, APathOfTheGreatestLengthTheSystemTakesIsSaved) {
  TempFolder folder;
  const std::size_t length = MAX_PATH - 1;
  const std::size_t folderLength = length - std::wstring(L"\\GUSTVANE.INI").size();
  std::filesystem::path deep = folder.path();
  // One folder name fills the gap. With a temp folder of 40 characters it has 246 - 40 - 1 = 205
  // letters, and 40 + 1 + 205 + 13 = 259, one less than MAX_PATH.
  deep /= std::wstring(folderLength - deep.native().size() - 1, L'e');
  const auto ini = deep / L"GUSTVANE.INI";
  ASSERT_EQ(ini.native().size(), 259u);
  MonitorSettings settings;
  const SaveResult saved = LoadSettings(settings, ini);
  EXPECT_TRUE(saved) << static_cast<int>(saved.failure);
  EXPECT_EQ(GetPrivateProfileIntW(L"GaleMetr", L"Test Seconds", 0, ini.c_str()), 2u);
  EXPECT_EQ(ListFolder(deep), std::vector<std::filesystem::path>{L"GUSTVANE.INI"});
}

TEST(SettingsFileOnWindows, AnExtendedPathOfAnyLengthIsSavedAtEachEdge) {
  for (const std::size_t length : {259u, 260u, 261u, 433u}) {
    SCOPED_TRACE(length);
    TempFolder folder;
    // \\?\<folder>\<names of at most 200>\GUSTVANE.INI, `length` characters in all.
    std::wstring path = L"\\\\?\\" + folder.path().native();
    // With 433 characters and a temp folder of 40, 420 are left for the folder. The prefix and
    // temp folder take 44, one round of the loop makes 245, and a backslash with 174 letters fills
    // the rest.
    const std::size_t folderLength = length - std::wstring(L"\\GUSTVANE.INI").size();
    // The last name keeps at least one letter, whatever the length of the temp folder's name leaves.
    while (folderLength - path.size() > 202) path += L"\\" + std::wstring(200, L'd');
    path += L"\\" + std::wstring(folderLength - path.size() - 1, L'e');
    const std::filesystem::path ini = path + L"\\GUSTVANE.INI";
    ASSERT_EQ(ini.native().size(), length);
    MonitorSettings settings;
    const SaveResult saved = LoadSettings(settings, ini);
    EXPECT_TRUE(saved) << static_cast<int>(saved.failure);
    EXPECT_EQ(ReadFileBytes(ini).value_or("").substr(0, 12), "[GaleMetr]\r\n");
  }
}

TEST(SettingsFileOnWindows, NamesUpTo255BytesOfUtf8AreSavedUnderWineAndOneMoreIsRefused) {
  for (const wchar_t* character : {L"\u00E9", L"\u4E2D"}) {
    // UTF-8 takes two bytes for characters below U+0800 and three for the rest of the 16-bit
    // range, so U+00E9 counts 2 and U+4E2D counts 3.
    const std::size_t bytesEach = character[0] < 0x800 ? 2 : 3;
    // The new files' names seen above are 21 characters longer than the settings file's. From 235
    // bytes on such a name would pass 255 (235 + 21 = 256), yet the save must still succeed up to
    // 255.
    for (const std::size_t bytes : {235u, 236u, 254u, 255u, 256u}) {
      SCOPED_TRACE(std::to_string(bytes) + " bytes of U+" + std::to_string(character[0]));
      TempFolder folder;
      // ASCII letters make up the bytes that the character does not divide.
      std::wstring name(bytes % bytesEach, L'a');
      // For 255 bytes of the two-byte character this gives one letter and 127 characters. The
      // limit is thus met by bytes, with the name only 128 characters long.
      for (std::size_t n = 0; n < bytes / bytesEach; ++n) name += character;
      const auto ini = folder.path() / name;
      MonitorSettings settings;
      const SaveResult saved = LoadSettings(settings, ini);
      if (bytes <= 255) {
        EXPECT_TRUE(saved) << static_cast<int>(saved.failure);
        EXPECT_EQ(ListFolder(folder.path()), std::vector<std::filesystem::path>{name});
      } else {
        EXPECT_EQ(saved.failure, SaveFailure::PathTooLong);
        EXPECT_TRUE(ListFolder(folder.path()).empty());
      }
    }
  }
}

TEST(SettingsFileOnWindows, ASaveKeepsTheFilesAttributes) {
  TempFolder folder;
  const auto ini = folder.path() / L"GUSTVANE.INI";
  WriteBytes(ini, "[GaleMetr]\r\n");
  ASSERT_TRUE(SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  MonitorSettings settings;
  ASSERT_TRUE(LoadSettings(settings, ini));
  const DWORD attributes = GetFileAttributesW(ini.c_str());
  // A new file put in the old one's place would lose the hidden attribute unless it were carried
  // over. The archive bit is left out of the comparison, and read-only must not have appeared.
  EXPECT_EQ(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY), DWORD{FILE_ATTRIBUTE_HIDDEN});
}


}  // namespace
}  // namespace galemetr::test
