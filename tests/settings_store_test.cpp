// The settings store on real files: first start, normalising write-back, files kept byte for byte, failed saves.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "settings/monitor_settings.h"
#include "settings/profile_text.h"
#include "settings/settings_file.h"
#include "settings/settings_file_encoding.h"
#include "settings/settings_file_platform.h"

namespace galemetr {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The ten lines of a first start, in write order, each with its key for the cases below.
struct DefaultLine {
  std::string key;
  std::string line;
};
// Both the order and the CR LF ends matter, because the tests build whole expected files by
// joining these lines. Together they are 192 bytes, which with the 12 of "[GaleMetr]\r\n" makes
// the 204 that the longest-path test expects.
const std::vector<DefaultLine> kDefaultLines = {
    {"Alarm Enabled", "Alarm Enabled=1\r\n"},
    {"Start Iconic", "Start Iconic=1\r\n"},
    {"Float on Top", "Float on Top=1\r\n"},
    {"Wave Logo", "Wave Logo=1\r\n"},
    {"Test Seconds", "Test Seconds=2\r\n"},
    {"Global Memory Alarm", "Global Memory Alarm=300\r\n"},
    {"User Heap Alarm %", "User Heap Alarm %=80\r\n"},
    {"GDI Heap Alarm %", "GDI Heap Alarm %=80\r\n"},
    {"Menu Heap Alarm %", "Menu Heap Alarm %=80\r\n"},
    {"String Heap Alarm %", "String Heap Alarm %=80\r\n"},
};

// The default lines other than `key`'s, in write order, as the store appends them.
std::string DefaultLinesExcept(const std::string& key) {
  // An empty key equals no entry, so DefaultLinesExcept("") gives all ten lines. One call leaves
  // out a single key; tests whose file holds two of the ten erase the second line from the result
  // themselves.
  std::string lines;
  for (const DefaultLine& entry : kDefaultLines) {
    if (entry.key != key) lines += entry.line;
  }
  return lines;
}

// TrayIcon is not set here and ExpectSameSettings does not compare it, so a test that cares about
// it must check it on its own.
MonitorSettings Defaults() {
  MonitorSettings s;
  s.TestSeconds = 2;
  s.GlobalMemoryAlarm = 300;
  s.UserHeapAlarm = s.GdiHeapAlarm = s.MenuHeapAlarm = s.StringHeapAlarm = 80;
  s.AlarmEnabled = s.StartIconic = s.FloatOnTop = s.WaveLogo = 1;
  return s;
}

// Compares field by field with EXPECT, so one run reports each field that differs. A new setting
// needs a line here, or these tests will not notice when it is read wrongly.
void ExpectSameSettings(const MonitorSettings& actual, const MonitorSettings& expected) {
  EXPECT_EQ(actual.TestSeconds, expected.TestSeconds);
  EXPECT_EQ(actual.GlobalMemoryAlarm, expected.GlobalMemoryAlarm);
  EXPECT_EQ(actual.UserHeapAlarm, expected.UserHeapAlarm);
  EXPECT_EQ(actual.GdiHeapAlarm, expected.GdiHeapAlarm);
  EXPECT_EQ(actual.MenuHeapAlarm, expected.MenuHeapAlarm);
  EXPECT_EQ(actual.StringHeapAlarm, expected.StringHeapAlarm);
  EXPECT_EQ(actual.AlarmEnabled, expected.AlarmEnabled);
  EXPECT_EQ(actual.StartIconic, expected.StartIconic);
  EXPECT_EQ(actual.FloatOnTop, expected.FloatOnTop);
  EXPECT_EQ(actual.WaveLogo, expected.WaveLogo);
}

// Each test gets its own empty folder, removed afterwards.
class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps test programs running at the same time out of each other's folders.
    std::string name = "galemetr-"s + info->test_suite_name() + "-" + info->name() + "-" + std::to_string(getpid());
    // A suite or test name may hold '/', as gtest's parameterised ones do, and would otherwise
    // become nested folders.
    std::replace(name.begin(), name.end(), '/', '_');
    folder_ = fs::temp_directory_path() / name;
    // Clears what a run that ended before TearDown may have left under the same process id.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  const fs::path& Folder() const { return folder_; }
  fs::path Ini() const { return folder_ / "GUSTVANE.INI"; }

  // Binary mode keeps CR LF and NUL bytes as given. An existing file is truncated, not replaced,
  // so it keeps its permissions and its other hard links, and a symlink is followed. The ASSERT
  // ends only this helper; the calling test goes on.
  static void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << file;
  }
  // A file that cannot be opened reads as an empty string, the same as an empty file, so a test
  // that must tell the two apart also checks that the file exists.
  static std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Sorted because a directory iterator gives no fixed order. Comparing the full list is how the
  // tests notice a temporary file left behind by a save.
  std::vector<std::string> FolderNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // A settings file in folders not yet made, its whole path `length` bytes long.
  fs::path SettingsPathOfLength(std::size_t length) const {
    // "/GUSTVANE.INI" is 13 bytes, so a length of 4095 leaves 4082 for the folder. That must
    // exceed the test folder's own length by at least 2, or the unsigned subtractions below wrap
    // around.
    const std::size_t folderLength = length - std::string("/GUSTVANE.INI").size();
    fs::path folder = Folder();
    // The last name keeps at least one letter, whatever the length of the folder (its process id) leaves.
    while (folderLength - folder.native().size() > 201) folder /= std::string(199, 'd');
    folder /= std::string(folderLength - folder.native().size() - 1, 'e');
    return folder / "GUSTVANE.INI";
  }
  // Loads from a file holding `before` and returns what the file holds afterwards.
  std::string LoadFrom(const std::string& before, MonitorSettings& settings) {
    WriteBytes(Ini(), before);
    // One call does both halves: it fills `settings` from the file and writes the normalised ten
    // keys back. What is read next is therefore the result of that save.
    LoadSettings(settings, Ini());
    return ReadBytes(Ini());
  }

 private:
  fs::path folder_;
};

TEST_F(SettingsStoreTest, FirstStartCreatesFolderAndFileWithTheDefaultsInWriteOrder) {
  const fs::path ini = Folder() / "GaleMetr" / "GUSTVANE.INI";
  MonitorSettings settings;
  LoadSettings(settings, ini);
  ExpectSameSettings(settings, Defaults());
  EXPECT_EQ(ReadBytes(ini), "[GaleMetr]\r\n" + DefaultLinesExcept(""));
  // Counts the entries of the new folder: the settings file alone, with no temporary file beside
  // it.
  EXPECT_EQ(std::distance(fs::directory_iterator(ini.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(SettingsStoreTest, LoneTestSecondsIsRewrittenInPlaceAndTheOtherNineFollowIt) {
  MonitorSettings settings;
  const std::string after = LoadFrom("[GaleMetr]\r\nTest Seconds=10\r\n", settings);
  MonitorSettings expected = Defaults();
  expected.TestSeconds = 10;
  ExpectSameSettings(settings, expected);
  // The existing key keeps its place at the head of the section even though it comes fifth in the
  // write order; the nine absent keys follow in that order.
  EXPECT_EQ(after, "[GaleMetr]\r\nTest Seconds=10\r\n" + DefaultLinesExcept("Test Seconds"));
}

// `Tray Icon` is read with the ten, defaults to 1, and reaches the file only when it is changed.
TEST_F(SettingsStoreTest, TrayIconIsReadWithTheTenButWrittenOnlyWhenChanged) {
  MonitorSettings settings;
  const std::string firstStart = "[GaleMetr]\r\n" + DefaultLinesExcept("");
  EXPECT_EQ(LoadFrom("", settings), firstStart) << "a file without it stays without it";
  EXPECT_EQ(settings.TrayIcon, 1);
  // SaveSettings leaves this key out even though the struct holds a value for it; writing it is
  // the job of SaveTrayIconSetting.
  SaveSettings(settings, Ini());
  EXPECT_EQ(ReadBytes(Ini()), firstStart) << "the ten's save leaves it out";

  settings.TrayIcon = 0;
  SaveTrayIconSetting(settings, Ini());
  EXPECT_EQ(ReadBytes(Ini()), firstStart + "Tray Icon=0\r\n") << "appended, nothing else changed";
  settings.TrayIcon = 1;
  SaveTrayIconSetting(settings, Ini());
  EXPECT_EQ(ReadBytes(Ini()), firstStart + "Tray Icon=1\r\n") << "replaced in place";

  // The hand-written line must come back exactly as it was, with its lower case and "(off)",
  // unlike the ten, which a load normalises. The ten are added at the end of our section, before
  // [Other].
  const std::string handEdited = "[GaleMetr]\r\ntray icon=0 (off)\r\n[Other]\r\n";
  EXPECT_EQ(LoadFrom(handEdited, settings),
            "[GaleMetr]\r\ntray icon=0 (off)\r\n" + DefaultLinesExcept("") + "[Other]\r\n");
  EXPECT_EQ(settings.TrayIcon, 0) << "any case, leading digits";
  LoadFrom("[GaleMetr]\r\nTray Icon=-1\r\n", settings);
  EXPECT_EQ(settings.TrayIcon, 0) << "a sign reads as 0";
}

// The pointer to member lets one loop test different fields: `field` says where the value of `key`
// must land, `expected` is the stored number and `written` the text saved for it.
struct ValueCase {
  const char* name;
  std::string key;
  std::int16_t MonitorSettings::*field;
  std::string text;
  std::int16_t expected;
  std::string written;
};

TEST_F(SettingsStoreTest, ValuesAreReadAsLeadingDigitsStoredIn16BitsAndWrittenBackNormalised) {
  // Numbers keep their low 16 bits, read as signed: 40000 - 65536 = -25536 and 70000 - 65536 =
  // 4464. A long run of nines ends in sixteen one bits, hence -1. 6553600000 is 65536 * 100000 and
  // so gives 0, although it does not fit in 32 bits; clamping it there would give -1 instead.
  const ValueCase cases[] = {
      {"trailing junk and leading zero", "Test Seconds", &MonitorSettings::TestSeconds, "05abc", 5, "5"},
      {"negative number", "Global Memory Alarm", &MonitorSettings::GlobalMemoryAlarm, "-100", 0, "0"},
      {"word", "Alarm Enabled", &MonitorSettings::AlarmEnabled, "yes", 0, "0"},
      {"zero interval kept", "Test Seconds", &MonitorSettings::TestSeconds, "0", 0, "0"},
      {"interval out of dialog range kept", "Test Seconds", &MonitorSettings::TestSeconds, "500", 500, "500"},
      {"empty value", "Wave Logo", &MonitorSettings::WaveLogo, "", 0, "0"},
      {"on/off other than 1 kept", "Start Iconic", &MonitorSettings::StartIconic, "7", 7, "7"},
      {"largest positive", "Float on Top", &MonitorSettings::FloatOnTop, "32767", 32767, "32767"},
      {"32768 becomes negative", "Float on Top", &MonitorSettings::FloatOnTop, "32768", -32768, "-32768"},
      {"40000 becomes -25536", "Global Memory Alarm", &MonitorSettings::GlobalMemoryAlarm, "40000", -25536,
       "-25536"},
      {"65536 wraps to 0", "User Heap Alarm %", &MonitorSettings::UserHeapAlarm, "65536", 0, "0"},
      {"70000 keeps its low 16 bits", "GDI Heap Alarm %", &MonitorSettings::GdiHeapAlarm, "70000", 4464, "4464"},
      {"5000 nines", "Menu Heap Alarm %", &MonitorSettings::MenuHeapAlarm, std::string(5000, '9'), -1, "-1"},
      {"2^16 then more zeros", "String Heap Alarm %", &MonitorSettings::StringHeapAlarm, "6553600000", 0, "0"},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.name);
    MonitorSettings settings;
    const std::string after = LoadFrom("[GaleMetr]\r\n" + c.key + "=" + c.text + "\r\n", settings);
    MonitorSettings expected = Defaults();
    // Only the field under test departs from the defaults, so a value that lands in a neighbouring
    // field fails the comparison as well.
    expected.*c.field = c.expected;
    ExpectSameSettings(settings, expected);
    // The file must hold the stored value, not the text that was read: "05abc" comes back as 5 and
    // 32768 as -32768, so a second load gives the same settings.
    EXPECT_EQ(after, "[GaleMetr]\r\n" + c.key + "=" + c.written + "\r\n" + DefaultLinesExcept(c.key));
  }
}

TEST_F(SettingsStoreTest, NamesInOtherCaseAreReplacedInPlaceAndEverythingElseSurvives) {
  // The 99 stands under another section's header, so it must be neither read as our interval nor
  // rewritten.
  const std::string head =
      "; written by hand\r\n"
      "\r\n"
      "[Display]\r\n"
      "Test Seconds=99\r\n"
      "\r\n";
  // The blank line that opens the tail belongs after our section's new lines, so the store has to
  // insert them before trailing blank lines. The Wave Logo=0 below it is another section's and
  // must not be read.
  const std::string tail =
      "\r\n"
      "[Other]\r\n"
      "Wave Logo=0\r\n";
  MonitorSettings settings;
  const std::string after = LoadFrom(head +
                                         "  [ galemetr ]\r\n"
                                         "ALARM ENABLED = 0\r\n"
                                         "; the interval\r\n"
                                         "  test seconds\t= 007 \r\n"
                                         "Unrelated=keep me\r\n" +
                                         tail,
                                     settings);
  MonitorSettings expected = Defaults();
  expected.AlarmEnabled = 0;
  expected.TestSeconds = 7;
  ExpectSameSettings(settings, expected);
  std::string appended = DefaultLinesExcept("Alarm Enabled");
  // Two of the ten are in the file and DefaultLinesExcept drops one, so the other is cut out here;
  // "Test Seconds=2\r\n" is 16 bytes.
  appended.erase(appended.find("Test Seconds=2\r\n"), 16);
  // A rewritten line keeps the file's own spelling of the key but loses its indent and the blanks
  // around '='. The section header, though oddly spaced, is not one of the ten lines and stays as
  // it is.
  EXPECT_EQ(after, head +
                       "  [ galemetr ]\r\n"
                       "ALARM ENABLED=0\r\n"
                       "; the interval\r\n"
                       "test seconds=7\r\n"
                       "Unrelated=keep me\r\n" +
                       appended + tail);
}

struct LineEndCase {
  const char* name;
  std::string before;
  std::string after;
};

TEST_F(SettingsStoreTest, TheFilesLineEndsAreKept) {
  // Expected lines for the LF cases: the loop removes each CR and leaves its LF, so the next
  // search moves on from there.
  std::string lfDefaults = DefaultLinesExcept("Test Seconds");
  for (auto at = lfDefaults.find("\r\n"); at != std::string::npos; at = lfDefaults.find("\r\n", at)) {
    lfDefaults.erase(at, 1);
  }
  // Added lines take the line end the file already uses, and CR LF when it has none. A last line
  // without an end gets one only when something must follow it: "Test Seconds=3" does, while "X=1"
  // in the later section stays open.
  const LineEndCase cases[] = {
      {"LF stays LF", "[GaleMetr]\nTest Seconds=3\n", "[GaleMetr]\nTest Seconds=3\n" + lfDefaults},
      {"CR LF stays CR LF", "[GaleMetr]\r\nTest Seconds=3\r\n",
       "[GaleMetr]\r\nTest Seconds=3\r\n" + DefaultLinesExcept("Test Seconds")},
      {"no final line end in our section", "[GaleMetr]\r\nTest Seconds=3",
       "[GaleMetr]\r\nTest Seconds=3\r\n" + DefaultLinesExcept("Test Seconds")},
      {"no final line end in another section", "[GaleMetr]\nTest Seconds=3\n[Other]\nX=1",
       "[GaleMetr]\nTest Seconds=3\n" + lfDefaults + "[Other]\nX=1"},
      {"no line end at all", "; note", "; note\r\n[GaleMetr]\r\n" + DefaultLinesExcept("")},
  };
  for (const LineEndCase& c : cases) {
    SCOPED_TRACE(c.name);
    MonitorSettings settings;
    EXPECT_EQ(LoadFrom(c.before, settings), c.after);
  }
}

TEST_F(SettingsStoreTest, SaveKeepsAnotherProgramsEditsButOverwritesTheTenKeys) {
  MonitorSettings settings;
  LoadFrom("[GaleMetr]\r\nTest Seconds=10\r\n", settings);
  // Wave Logo appears twice here, as 0 and again as 1 among the default lines. The save must turn
  // the first into 1, and `expected` leaves the second alone, as it already holds that value.
  const std::string edited = "[Extra]\r\nName=Value\r\n\r\n[GaleMetr]\r\nTest Seconds=45\r\nWave Logo=0\r\n" +
                             DefaultLinesExcept("Test Seconds") + "Added=1\r\n";
  WriteBytes(Ini(), edited);
  // A negative number has to reach the file with its sign. Reading it back would give 0, as the
  // "-100" case above shows.
  settings.GdiHeapAlarm = -5;  // as the Options dialog might store before saving
  SaveSettings(settings, Ini());
  // `expected` starts from the other program's text, not from what was loaded, so the test fails
  // if the save writes from an old copy instead of reading the file again. [Extra] and Added=1
  // exist only in that newer text.
  std::string expected = edited;
  expected.replace(expected.find("Test Seconds=45"), 15, "Test Seconds=10");
  expected.replace(expected.find("Wave Logo=0"), 11, "Wave Logo=1");
  expected.replace(expected.find("GDI Heap Alarm %=80"), 19, "GDI Heap Alarm %=-5");
  EXPECT_EQ(ReadBytes(Ini()), expected);
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"GUSTVANE.INI"});
}

TEST_F(SettingsStoreTest, AReadOnlyFileIsReadButLeftUnchanged) {
  const std::string before = "[GaleMetr]\r\nTest Seconds=05\r\n";
  WriteBytes(Ini(), before);
  fs::permissions(Ini(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  MonitorSettings settings;
  LoadSettings(settings, Ini());
  // The value is read as 5 while the file keeps "05", which shows that the load's write-back was
  // refused and not merely without effect.
  EXPECT_EQ(settings.TestSeconds, 5);
  EXPECT_EQ(ReadBytes(Ini()), before);
  // Renaming over a file needs write permission on its folder, not on the file, so the rename
  // alone would replace this one. The refusal has to come from looking at the file's own mode.
  EXPECT_FALSE(WriteFileAtomically(Ini(), "new"));
  EXPECT_EQ(ReadBytes(Ini()), before);
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"GUSTVANE.INI"});
}

TEST_F(SettingsStoreTest, TheOldFilesPermissionsAreKeptOnTheNewFile) {
  using fs::perms;
  // The mask belongs to the whole process, so the old one is kept and put back after the loop for
  // the tests that follow.
  const mode_t savedMask = umask(022);  // would narrow any group or others write permission
  // The modes are 0620 and 0666. Under a mask of 022, creating a file with them would give 0600
  // and 0644, so the store must set the mode separately from creating the file.
  for (const perms mode : {perms::owner_read | perms::owner_write | perms::group_write,
                           perms::owner_read | perms::owner_write | perms::group_read | perms::group_write |
                               perms::others_read | perms::others_write}) {
    SCOPED_TRACE(static_cast<int>(mode));
    WriteBytes(Ini(), "[GaleMetr]\r\n");
    fs::permissions(Ini(), mode);
    ASSERT_TRUE(WriteFileAtomically(Ini(), "new"));
    EXPECT_EQ(ReadBytes(Ini()), "new");
    EXPECT_EQ(fs::status(Ini()).permissions(), mode);
  }
  umask(savedMask);
}

TEST_F(SettingsStoreTest, ANewFileIsNeverMadeThroughSomethingAlreadyAtItsName) {
  const fs::path victim = Folder() / "victim";
  WriteBytes(victim, "precious");
  fs::permissions(victim, fs::perms::owner_read | fs::perms::owner_write);
  const fs::path link = Folder() / "link";
  const fs::path dangling = Folder() / "dangling";
  const fs::path plain = Folder() / "plain";
  const fs::path folder = Folder() / "folder";
  fs::create_symlink(victim, link);
  fs::create_symlink(Folder() / "nowhere", dangling);
  WriteBytes(plain, "someone else's");
  fs::create_directory(folder);
  // Four ways a name can be taken. The dangling link is the subtle one: an open that creates but
  // does not insist on a new name would follow it and make "nowhere". Ini() does not exist in this
  // test.
  for (const fs::path& taken : {link, dangling, plain, folder}) {
    SCOPED_TRACE(taken.filename().string());
    EXPECT_EQ(platform_files::WriteNewFile(taken, "settings", Ini()), platform_files::NewFileResult::NameTaken);
  }
  EXPECT_EQ(ReadBytes(victim), "precious");
  // The victim's permissions are compared too, because content left alone would not show a mode
  // change made through the link.
  EXPECT_EQ(fs::status(victim).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(ReadBytes(plain), "someone else's");
  EXPECT_FALSE(fs::exists(Folder() / "nowhere"));
}

TEST_F(SettingsStoreTest, AFailedRenameRemovesTheNewFile) {
  fs::create_directory(Ini());  // a file cannot replace a folder
  EXPECT_FALSE(WriteFileAtomically(Ini(), "new"));
  EXPECT_TRUE(fs::is_directory(Ini()));
  // The folder still stands under the file's name and nothing lies beside it, so a temporary file
  // that stayed after the failure would show up here.
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"GUSTVANE.INI"});
}

// Runs `work` in a child process and returns its exit status, or -1 when it did not exit normally.
template <typename Work>
int RunInChild(Work work) {
  // The child works on a copy of this process: limits, signal settings and user changes made in
  // `work` end with it. An EXPECT failing there would not reach the parent's results, so `work`
  // reports through its return value, which must be 0 to 255.
  const pid_t child = fork();
  // _exit, not exit or return: the child must not run this process's exit handlers, flush its
  // copied buffers or carry on with the test and its TearDown.
  if (child == 0) _exit(work());
  int status = 0;
  // A child ended by a signal, such as the SIGALRM of a test that hangs, did not exit normally and
  // gives -1, which no check for 0 accepts.
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST_F(SettingsStoreTest, AWriteFailingHalfwayLeavesTheOldFileAndNoNewFile) {
  const std::string before = "[GaleMetr]\r\nTest Seconds=9\r\n";
  WriteBytes(Ini(), before);
  const fs::path ini = Ini();
  const int status = RunInChild([&ini] {
    signal(SIGXFSZ, SIG_IGN);  // so that writing past the limit fails with EFBIG instead of killing us
    // Files may not grow past 16 bytes in this child. The settings file is already 28 and can
    // still be read, but a write of 100 bytes breaks off partway.
    const rlimit limit{16, 16};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    MonitorSettings settings;
    // The load's own write-back fails under the limit as well, and the value must still be read.
    LoadSettings(settings, ini);
    if (settings.TestSeconds != 9) return 3;
    // Each way to fail has its own exit status, so the number gtest prints says which step went
    // wrong.
    return WriteFileAtomically(ini, std::string(100, 'x')) ? 4 : 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadBytes(Ini()), before);
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"GUSTVANE.INI"});
}

TEST_F(SettingsStoreTest, AFileThatCannotBeReadIsNotReplaced) {
  const std::string before = "[Other]\r\nKeep=me\r\n";
  WriteBytes(Ini(), before);
  // Writable but not readable by its owner or by others; the folder open to all.
  fs::permissions(Ini(), fs::perms::owner_write | fs::perms::others_write);
  // With the folder open to all, the child could put a new file over the unreadable one. The file
  // therefore survives because the store declines to replace it, not because the folder forbids
  // it.
  fs::permissions(Folder(), fs::perms::all);
  const fs::path ini = Ini();
  const int status = RunInChild([&ini] {
    const uid_t nobody = 65534;
    // Root reads files whatever their permission bits say, so the child gives up root first. A run
    // under an ordinary user is already bound by the missing owner_read.
    if (geteuid() == 0 && setuid(nobody) != 0) return 2;
    if (ReadWholeFile(ini)) return 3;  // the file must really be unreadable here
    MonitorSettings settings;
    LoadSettings(settings, ini);
    // An unreadable file gives the defaults, here 2 for the interval. [Other] is still on the
    // disk, and a save that took the file for empty would lose it.
    return settings.TestSeconds == 2 ? 0 : 4;
  });
  EXPECT_EQ(status, 0);
  // Needed so that an ordinary user can read the file back for the comparison; add leaves the
  // other permission bits as they are.
  fs::permissions(Ini(), fs::perms::owner_read, fs::perm_options::add);
  EXPECT_EQ(ReadBytes(Ini()), before);
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"GUSTVANE.INI"});
}

TEST_F(SettingsStoreTest, JunkInTheFileIsReadWithoutHarmAndKept) {
  // As much junk as the size limit lets in, with room for the keys the save appends.
  const std::string longLines(kMaxSettingsFileBytes / 4, 'j');
  std::string manyLines;
  for (int i = 0; i < 5000; ++i) manyLines += "Key" + std::to_string(i) + "=some value of forty bytes\r\n";
  // The s suffix takes the literal's full length, so the NUL bytes inside count; as a plain C
  // string it would end at the first of them.
  const std::string head = "[Junk]\r\n\0bin\0ary\0\r\n"s + longLines + "\r\n" + manyLines + "[GaleMetr]\r\n";
  // "Test Seconds" has no '=' here, so it is not a value. The line stays as junk and the default
  // is appended as for an absent key.
  const std::string middle = "Test Seconds\r\n"s + longLines + "\r\n\0\r\n"s;
  const std::string tail = "\r\n[After]\r\n"s + manyLines;
  // The value ends at the NUL, so 0 is read and the line comes back without "\0junk". The 4000
  // nines again give -1.
  const std::string before = head + "Wave Logo=0\0junk\r\n"s + middle + "Global Memory Alarm=" +
                             std::string(4000, '9') + "\r\n" + tail;
  ASSERT_GT(before.size(), kMaxSettingsFileBytes * 3 / 4);
  // Leaves at least 1000 bytes for the keys the save adds, so the size limit cannot be what
  // decides this test.
  ASSERT_LT(before.size(), kMaxSettingsFileBytes - 1000);

  MonitorSettings settings;
  const std::string after = LoadFrom(before, settings);
  MonitorSettings expected = Defaults();
  expected.WaveLogo = 0;
  expected.GlobalMemoryAlarm = -1;
  ExpectSameSettings(settings, expected);

  std::string appended = DefaultLinesExcept("Wave Logo");
  // "Global Memory Alarm=300\r\n" is 25 bytes; the key is already in the file and so is not
  // appended.
  appended.erase(appended.find("Global Memory Alarm=300\r\n"), 25);
  // EXPECT_TRUE on the comparison, since EXPECT_EQ would print both texts in full when they
  // differ.
  EXPECT_TRUE(after == head + "Wave Logo=0\r\n" + middle + "Global Memory Alarm=-1\r\n" + appended + tail)
      << "the file after the save differs; its size is " << after.size();
}


// --- Bounded input -------------------------------------------------------------------------------------------

struct SizeCase {
  const char* name;
  std::size_t size;    // the file's size: our section first, then padding
  bool read;           // whether Test Seconds=9 is read
  bool replaced;       // whether the save rewrites the file
};

TEST_F(SettingsStoreTest, AFileOverTheSizeLimitIsTreatedAsUnreadableAndNeverReplaced) {
  const std::string section = "[GaleMetr]\r\nTest Seconds=9\r\n";
  // A rounded-up allowance: the nine lines that follow Test Seconds take 176 bytes. Half of 250
  // leaves room for only 125, so in the second case the file can be read but not saved.
  const std::size_t roomForTheNineKeys = 250;
  const SizeCase cases[] = {
      {"well under the limit", kMaxSettingsFileBytes / 2, true, true},
      {"the save would go over the limit", kMaxSettingsFileBytes - roomForTheNineKeys / 2, true, false},
      {"exactly the limit", kMaxSettingsFileBytes, true, false},
      {"one byte over", kMaxSettingsFileBytes + 1, false, false},
      {"two gigabytes, sparse", std::size_t{2} << 30, false, false},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The padding gets a section of its own, so the NUL bytes that resize_file adds are not part
    // of ours and the nine new keys go in before them.
    WriteBytes(Ini(), section + "[Padding]\r\n");
    fs::resize_file(Ini(), c.size);  // a hole reads as NUL bytes and costs no disk
    // The two-gigabyte file is not read into memory; an empty `before` means that only its size is
    // compared.
    const std::string before = c.size <= 2 * kMaxSettingsFileBytes ? ReadBytes(Ini()) : std::string();
    MonitorSettings settings;
    LoadSettings(settings, Ini());
    // A file over the limit counts as unreadable, so its 9 is not seen and the default 2 applies.
    EXPECT_EQ(settings.TestSeconds, c.read ? 9 : 2);
    EXPECT_EQ(settings.WaveLogo, 1);
    if (c.replaced) {
      EXPECT_GT(fs::file_size(Ini()), c.size);
    } else {
      EXPECT_EQ(fs::file_size(Ini()), c.size);
      if (!before.empty()) {
        EXPECT_TRUE(ReadBytes(Ini()) == before) << "the file was changed";
      }
    }
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"GUSTVANE.INI"});
    // The limit also holds for what is to be written, whatever the size of the file already there.
    EXPECT_FALSE(WriteFileAtomically(Ini(), std::string(kMaxSettingsFileBytes + 1, 'x')));
    fs::remove(Ini());
  }
}

TEST_F(SettingsStoreTest, ASaveOfExactlyTheLimitIsMadeAndOneByteMoreIsRefused) {
  // The literal sizes fix the limit at 2^20 bytes. The other tests use kMaxSettingsFileBytes and
  // would go along with a changed constant. The refused save comes first, so that the next line
  // can show it made no file.
  EXPECT_EQ(WriteFileAtomically(Ini(), std::string(1048577, 'y')).failure, SaveFailure::TooLarge);
  EXPECT_FALSE(fs::exists(Ini()));
  ASSERT_TRUE(WriteFileAtomically(Ini(), std::string(1048576, 'x')));
  EXPECT_EQ(fs::file_size(Ini()), 1048576u);
  // Reading must accept the same largest size as saving, or the store could write a file it would
  // not load again.
  EXPECT_EQ(ReadWholeFile(Ini()), std::string(1048576, 'x'));
}

TEST_F(SettingsStoreTest, AFifoOrADeviceAsTheSettingsFileIsLeftAloneAtOnce) {
  const fs::path fifo = Folder() / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const fs::path& device : {fifo, fs::path("/dev/null"), fs::path("/dev/zero")}) {
    SCOPED_TRACE(device.string());
    // In a child, so that a read waiting for a writer that never comes fails the test instead of holding it.
    const int status = RunInChild([&device] {
      // SIGALRM ends the child after five seconds, which RunInChild turns into -1. Opening the
      // fifo for reading can wait for ever, and /dev/zero never reaches an end.
      alarm(5);
      MonitorSettings settings;
      const SaveResult saved = LoadSettings(settings, device);
      // LoadSettings returns the outcome of its write-back, so the reason for the refusal can be
      // checked here together with the default values.
      if (saved.failure != SaveFailure::NotAFile) return 3;
      return settings.TestSeconds == 2 && settings.GlobalMemoryAlarm == 300 ? 0 : 4;
    });
    EXPECT_EQ(status, 0);
  }
  // Looks at the fifo itself: a save that renamed a new file over it would have left a regular
  // file.
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
}

// A path of PATH_MAX - 1 bytes is the longest the system takes; its save's new file is longer, yet it is saved.
TEST_F(SettingsStoreTest, APathOfTheGreatestLengthTheSystemTakesIsSaved) {
  // PATH_MAX is 4096 and counts the closing NUL. A temporary name adds 21 bytes, a dot, 16 hex
  // digits and ".tmp", so its full path cannot be passed to the system and the save has to reach
  // it some other way.
  const fs::path ini = SettingsPathOfLength(4095);
  const fs::path folder = ini.parent_path();
  ASSERT_EQ(ini.native().size(), 4095u);
  MonitorSettings settings;
  const SaveResult saved = LoadSettings(settings, ini);
  EXPECT_TRUE(saved) << static_cast<int>(saved.failure);
  // Read back through the folder: the whole path is at the system's limit.
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  struct stat status {};
  EXPECT_EQ(fstatat(fd, "GUSTVANE.INI", &status, 0), 0);
  // 12 bytes of section header and 192 of default lines, the size of a complete first start.
  EXPECT_EQ(status.st_size, 204);
  close(fd);
}

TEST_F(SettingsStoreTest, AFailedSaveSaysWhy) {
  WriteBytes(Ini(), "[GaleMetr]\r\n");
  // Three obstacles are set up in turn, each with its own reason: a file without write permission,
  // a link to nothing, and a folder in place of a file.
  fs::permissions(Ini(), fs::perms::owner_read);
  EXPECT_EQ(SaveSettings(Defaults(), Ini()).failure, SaveFailure::ReadOnly);
  fs::permissions(Ini(), fs::perms::owner_read | fs::perms::owner_write);
  fs::remove(Ini());
  fs::create_symlink(Folder() / "nowhere", Ini());
  EXPECT_EQ(SaveSettings(Defaults(), Ini()).failure, SaveFailure::Unreachable);
  // The failed save must neither replace the link with a file nor create what it points to.
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(Ini())));
  EXPECT_FALSE(fs::exists(Folder() / "nowhere"));
  EXPECT_EQ(SaveSettings(Defaults(), Folder()).failure, SaveFailure::NotAFile);
}

// --- Encodings -----------------------------------------------------------------------------------------------

// The UTF-16 bytes of a text, little or big endian, with the mark first.
std::string Utf16(std::u16string_view text, bool bigEndian = false) {
  // The mark is the unit FEFF in the byte order of the text, so little endian begins FF FE.
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    // The braces build a string of exactly two characters, so a zero half is kept: '[' becomes 5B
    // 00 in little endian and 00 5B in big endian.
    bytes += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

// For ASCII only: each char becomes one unit, so the bytes of a longer UTF-8 character would turn
// into several wrong units.
std::u16string Widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

struct EncodingCase {
  const char* name;
  std::string before;
  std::string after;
};

TEST_F(SettingsStoreTest, TheFilesEncodingAndEveryOtherCharacterAreKeptByteForByte) {
  // The whole section as it must look after a load. Cases that start with "03" show that
  // normalising also works in their encoding.
  const std::string ours = "[GaleMetr]\r\nTest Seconds=3\r\n" + DefaultLinesExcept("Test Seconds");
  const std::u16string ours16 = Widen(ours);
  std::string crOnly = ours;
  // Drops the LF of each pair and keeps the CR, the form expected for a file that ends its lines
  // with CR alone.
  for (auto at = crOnly.find("\r\n"); at != std::string::npos; at = crOnly.find("\r\n", at)) crOnly.erase(at + 1, 1);
  // Characters beyond ASCII: two-byte and three-byte ones, a surrogate pair, lone surrogates, a NUL.
  const std::u16string others = u"; Gr\u00FC\u00DFe \u20AC \U0001F600 \xD800 \xDC00x \xDBFF"s + u'\0' + u"\r\n";
  const EncodingCase cases[] = {
      {"UTF-8 with its mark", "\xEF\xBB\xBF[GaleMetr]\r\nTest Seconds=03\r\n", "\xEF\xBB\xBF" + ours},
      {"UTF-8 mark and characters beyond ASCII", "\xEF\xBB\xBF; \xC3\xBC\r\n[GaleMetr]\r\nTest Seconds=3\r\n",
       "\xEF\xBB\xBF; \xC3\xBC\r\n" + ours},
      {"UTF-16 LE", Utf16(u"[GaleMetr]\r\nTest Seconds=03\r\n"), Utf16(ours16)},
      {"UTF-16 LE, characters beyond ASCII around our section",
       Utf16(others + u"[GaleMetr]\r\nTest Seconds=3\r\n[\u00C4]\r\nK\u00E9y=\U0001F600\r\n"),
       Utf16(others + ours16 + u"[\u00C4]\r\nK\u00E9y=\U0001F600\r\n")},
      {"UTF-16 LE with an odd last byte", Utf16(u"[GaleMetr]\r\nTest Seconds=3\r\n") + "\x41",
       Utf16(ours16) + "\x41"},
      {"UTF-16 LE, nothing but the mark", "\xFF\xFE", Utf16(Widen("[GaleMetr]\r\n" + DefaultLinesExcept("")))},
      {"UTF-16 BE", Utf16(u"[GaleMetr]\r\nTest Seconds=3\r\n", true), Utf16(ours16, true)},
      {"CR only", "[GaleMetr]\rTest Seconds=3\r", crOnly},
      {"no mark: 8-bit text kept as bytes", "; \xFC\xFF\xFE\r\n[GaleMetr]\r\nTest Seconds=3\r\n",
       "; \xFC\xFF\xFE\r\n" + ours},
  };
  for (const EncodingCase& c : cases) {
    SCOPED_TRACE(c.name);
    MonitorSettings settings;
    const std::string after = LoadFrom(c.before, settings);
    // The case of two bytes is the one holding nothing but the mark; it has no value to read, so
    // the default 2 applies. The others all say 3.
    EXPECT_EQ(settings.TestSeconds, c.before.size() > 2 ? 3 : 2);
    EXPECT_EQ(settings.GlobalMemoryAlarm, 300);
    EXPECT_EQ(after, c.after);
  }
}

// Any sequence of UTF-16 code units, however broken, comes back unchanged, also after the writer has added
// our keys to it; ASCII is mostly what such files hold, surrogates are where a decoder goes wrong.
TEST(SettingsFileEncoding, AnyUtf16TextComesBackUnitForUnit) {
  // Picked for their edges: the characters that shape sections, keys and lines, a NUL, the first
  // and last surrogates of each half, and 07FF and 0800, on either side of the step from two to
  // three UTF-8 bytes.
  const char16_t kinds[] = {u'a', u'\r', u'\n', u'[', u'=', u'\0', 0x00E9, 0x20AC, 0xD800, 0xDBFF, 0xDC00, 0xDFFF,
                            0xFFFF, 0x07FF, 0x0800};
  // The seed is fixed and mt19937's sequence is laid down by the standard, so a failing round can
  // be repeated from its number.
  std::mt19937 random(20261220u);
  for (int round = 0; round < 2000; ++round) {
    std::u16string units;
    const std::size_t length = random() % 40;
    for (std::size_t i = 0; i < length; ++i) units += kinds[random() % std::size(kinds)];
    for (const bool bigEndian : {false, true}) {
      SCOPED_TRACE("round " + std::to_string(round) + (bigEndian ? ", big endian" : ", little endian"));
      // Every third round ends in half a unit. It cannot be decoded as text, yet it has to come
      // back as the last byte.
      const std::string oddByte = round % 3 == 0 ? "\x7F" : "";
      const std::string whole = Utf16(units, bigEndian);
      SettingsText decoded = DecodeSettingsFile(whole + oddByte);
      ASSERT_EQ(EncodeSettingsFile(decoded), whole + oddByte);
      // The text holds no section of ours, so the writer appends one after every unit of the file.
      WriteProfileString(decoded.text, "GaleMetr", "Test Seconds", "7");
      const std::string written = EncodeSettingsFile(decoded);
      // The new section must come after the original units and before the odd byte. In rounds
      // without an odd byte the second check holds by itself.
      ASSERT_TRUE(written.starts_with(whole) && written.ends_with(oddByte));
      // Decoding what was written must give the edited text again, so the added section is proven
      // along with the old units.
      ASSERT_EQ(DecodeSettingsFile(written).text, decoded.text);
    }
  }
}

// --- Saves that lose nothing and let nothing in --------------------------------------------------------------

// Starts a process that saves `settings` `saves` times.
pid_t StartSaving(const fs::path& ini, const MonitorSettings& settings, int saves) {
  const pid_t child = fork();
  // The parent returns at once with the child's id and must reap it later. The child stays in the
  // loop below.
  if (child != 0) return child;
  for (int i = 0; i < saves; ++i) SaveSettings(settings, ini);
  // The child must not return into the test, where it would go on checking and then delete the
  // shared folder in TearDown.
  _exit(0);
}

TEST_F(SettingsStoreTest, TwoProgramsSavingAtOnceAlwaysLeaveOneWholeFile) {
  const std::string other = "[Other]\r\nKeep=me\r\n";
  WriteBytes(Ini(), other);
  MonitorSettings first = Defaults();
  first.TestSeconds = 11;
  MonitorSettings second = Defaults();
  second.TestSeconds = 22;
  // One digit more than the default 300, so the two files differ in length as well as content, and
  // an overwrite in place could show as a mixture.
  second.GlobalMemoryAlarm = 4444;
  // Puts the file back to `other` first, so both expected texts grow from the same start. The last
  // call leaves secondWhole in the file, so even a read before the first save finds a whole file.
  const auto wholeFile = [&](const MonitorSettings& s) {
    WriteBytes(Ini(), other);
    SaveSettings(s, Ini());
    return ReadBytes(Ini());
  };
  const std::string firstWhole = wholeFile(first);
  const std::string secondWhole = wholeFile(second);
  ASSERT_NE(firstWhole, secondWhole);

  constexpr int kSaves = 300;
  const pid_t writers[] = {StartSaving(Ini(), first, kSaves), StartSaving(Ini(), second, kSaves)};
  int reads = 0;
  int mixed = 0;
  for (int running = 2; running > 0;) {
    // Reads while the writers run. A moment without the file reads as an empty string, which
    // matches neither text and so also counts as mixed.
    const std::string seen = ReadBytes(Ini());
    ++reads;
    if (seen != firstWhole && seen != secondWhole) ++mixed;
    for (const pid_t writer : writers) {
      // waitpid returns a child's id once, when it is reaped; asked again it returns -1, so no
      // writer is counted twice.
      if (waitpid(writer, nullptr, WNOHANG) == writer) --running;
    }
  }
  EXPECT_EQ(mixed, 0) << "of " << reads << " reads";
  const std::string last = ReadBytes(Ini());
  EXPECT_TRUE(last == firstWhole || last == secondWhole) << last;
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"GUSTVANE.INI"});
}

TEST_F(SettingsStoreTest, ASettingsFileThatIsALinkIsSavedWhereItPointsWithItsPermissions) {
  const fs::path real = Folder() / "real" / "settings.ini";
  fs::create_directory(real.parent_path());
  WriteBytes(real, "[GaleMetr]\r\nTest Seconds=8\r\n");
  const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(real, mode);
  fs::create_symlink(real, Ini());
  MonitorSettings settings;
  LoadSettings(settings, Ini());
  EXPECT_EQ(settings.TestSeconds, 8);
  // Renaming a new file over the link's own path would have turned it into a regular file and left
  // the real one stale.
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(Ini())));
  EXPECT_EQ(ReadBytes(real), "[GaleMetr]\r\nTest Seconds=8\r\n" + DefaultLinesExcept("Test Seconds"));
  EXPECT_EQ(fs::status(real).permissions(), mode);
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"GUSTVANE.INI", "real"}));

  fs::remove(Ini());
  fs::create_symlink(Folder() / "nowhere" / "x.ini", Ini());  // a link that leads nowhere is not followed
  EXPECT_FALSE(WriteFileAtomically(Ini(), "new"));
  EXPECT_FALSE(fs::exists(Folder() / "nowhere"));
}

TEST_F(SettingsStoreTest, ANewFileGetsOnlyItsOwnersPermissions) {
  // With no mask at all, a file created in the usual way with 0666 would be open to everyone, so
  // the 0600 checked below must come from the store itself.
  const mode_t savedMask = umask(0);
  EXPECT_TRUE(WriteFileAtomically(Ini(), "new"));
  umask(savedMask);
  EXPECT_EQ(fs::status(Ini()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

enum class LeftOver { File, Folder, Link, HardLink };

struct LeftOverCase {
  const char* name;
  LeftOver kind;
  // Whether the entry's time is set back beyond kStaleTemporaryAge.
  bool old;
  bool removed;
};

TEST_F(SettingsStoreTest, AtStartOnlyOurOwnOldNewFilesAreRemoved) {
  const fs::path victim = Folder() / "victim";
  WriteBytes(victim, "precious");
  // One matching, old, regular file of a single name is the model, and each case that must stay
  // breaks one condition: its age, its type, its link count or the pattern of settings name, 16
  // hex digits and ".tmp". Case does not matter, as the second entry shows.
  const LeftOverCase cases[] = {
      {"GUSTVANE.INI.0123456789abcdef.tmp", LeftOver::File, true, true},
      {"gustvane.ini.FEDCBA9876543210.TMP", LeftOver::File, true, true},
      {"GUSTVANE.INI.0123456789abcde5.tmp", LeftOver::File, false, false},  // maybe a save in progress
      {"GUSTVANE.INI.0123456789abcde6.tmp", LeftOver::Folder, true, false},
      {"GUSTVANE.INI.0123456789abcde7.tmp", LeftOver::Link, true, false},
      {"GUSTVANE.INI.0123456789abcde8.tmp", LeftOver::HardLink, true, false},  // the victim's second name
      {"GUSTVANE.INI.tmp", LeftOver::File, true, false},
      {"GUSTVANE.INI.0123456789abcde.tmp", LeftOver::File, true, false},
      {"GUSTVANE.INI.0123456789abcdef0.tmp", LeftOver::File, true, false},
      {"GUSTVANE.INI.0123456789abcdeg.tmp", LeftOver::File, true, false},
      {"GUSTVANE.INI.0123456789abcdef.tmp.bak", LeftOver::File, true, false},
      {"GUSTVANE.INI.123-4.tmp", LeftOver::File, true, false},
      {"GUSTVANE.INI.new", LeftOver::File, true, false},
      {"OTHER.INI.0123456789abcdef.tmp", LeftOver::File, true, false},
  };
  // Five seconds past the age limit, so the exact boundary does not decide the outcome.
  const auto longAgo = fs::file_time_type::clock::now() - kStaleTemporaryAge - std::chrono::seconds(5);
  for (const LeftOverCase& c : cases) {
    const fs::path path = Folder() / c.name;
    switch (c.kind) {
      case LeftOver::File: WriteBytes(path, "half a save"); break;
      case LeftOver::Folder: fs::create_directory(path); break;
      case LeftOver::Link: fs::create_symlink(victim, path); break;
      case LeftOver::HardLink: fs::create_hard_link(victim, path); break;
    }
    // last_write_time follows a symlink and would change the victim, not the link.
    if (c.old && c.kind != LeftOver::Link) fs::last_write_time(path, longAgo);
  }
  // The victim is old as well, so a clean-up that judged the link by its target's age would find
  // it stale.
  fs::last_write_time(victim, longAgo);
  MonitorSettings settings;
  LoadSettings(settings, Ini());
  for (const LeftOverCase& c : cases) {
    // symlink_status asks about the entry itself, so the link counts as present whatever it points
    // to.
    EXPECT_EQ(fs::exists(fs::symlink_status(Folder() / c.name)), !c.removed) << c.name;
  }
  EXPECT_EQ(ReadBytes(victim), "precious");
}

TEST_F(SettingsStoreTest, TheCleanUpGoesByTheRealFilesNameAndItsExactPatternAndTakesTheFutureForOld) {
  // The settings file is a link to settings.ini in real/: the new files of its saves are named after
  // settings.ini, beside it, so those are the ones a crash leaves.
  const fs::path realFolder = Folder() / "real";
  fs::create_directory(realFolder);
  WriteBytes(realFolder / "settings.ini", "[GaleMetr]\r\n");
  fs::create_symlink(realFolder / "settings.ini", Ini());
  const auto now = fs::file_time_type::clock::now();
  // The age is taken in both directions: a time too far behind or too far ahead counts as stale,
  // while the file 30 seconds ahead is kept as one that may still be in use.
  const auto past = now - kStaleTemporaryAge - std::chrono::seconds(5);
  const auto future = now + kStaleTemporaryAge + std::chrono::seconds(5);
  const struct {
    fs::path file;
    fs::file_time_type written;
    bool removed;
  } cases[] = {
      {realFolder / "settings.ini.0123456789abcdef.tmp", past, true},
      {realFolder / "settings.ini.00000000000000f1.tmp", future, true},  // a clock put back, or planted
      {realFolder / "settings.ini.00000000000000f2.tmp", now + std::chrono::seconds(30), false},
      {realFolder / "GUSTVANE.INI.0123456789abcdef.tmp", past, false},  // the link's name: no save makes it
      {Folder() / "GUSTVANE.INI.0123456789abcdef.tmp", past, false},
      {Folder() / "settings.ini.0123456789abcdef.tmp", past, false},    // not beside the real file
      {realFolder / "settings.ini_0123456789abcdef.tmp", past, false},  // no dot before the token
      {realFolder / "settings.ini.0123456789abcdef_tmp", past, false},
  };
  for (const auto& c : cases) {
    WriteBytes(c.file, "half a save");
    // The time is set after the content because writing the file resets it to now.
    fs::last_write_time(c.file, c.written);
  }
  MonitorSettings settings;
  LoadSettings(settings, Ini());
  for (const auto& c : cases) EXPECT_EQ(fs::exists(c.file), !c.removed) << c.file;
}

TEST_F(SettingsStoreTest, ANewFilesNameThatIsTakenIsTriedAgainWithAnotherToken) {
  WriteBytes(Ini(), "[GaleMetr]\r\n");
  // The first two tokens' names are taken: by a folder, and by a file of another program.
  fs::create_directory(Folder() / "GUSTVANE.INI.0000000000000001.tmp");
  WriteBytes(Folder() / "GUSTVANE.INI.0000000000000002.tmp", "someone else's");
  std::vector<std::uint64_t> drawn;
  std::uint64_t next = 0;
  // Counts 1, 2, 3 instead of drawing at random, so the names are known beforehand: token 1
  // becomes "0000000000000001".
  const TokenSource tokens = [&] {
    drawn.push_back(++next);
    return next;
  };
  ASSERT_TRUE(WriteFileAtomically(Ini(), "[GaleMetr]\r\nTest Seconds=9\r\n", tokens));
  // Two names refused and the third used, with one token drawn for each try.
  EXPECT_EQ(drawn, (std::vector<std::uint64_t>{1, 2, 3}));
  EXPECT_EQ(ReadBytes(Ini()), "[GaleMetr]\r\nTest Seconds=9\r\n");
  EXPECT_EQ(ReadBytes(Folder() / "GUSTVANE.INI.0000000000000002.tmp"), "someone else's");
  // The new file took the third name and was renamed to the settings file, so only the two
  // strangers remain beside it.
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"GUSTVANE.INI", "GUSTVANE.INI.0000000000000001.tmp",
                                                     "GUSTVANE.INI.0000000000000002.tmp"}));
  // Every name taken: the save is refused as such, after 16 tries, and the file is as it was.
  const TokenSource always = [] { return std::uint64_t{2}; };
  EXPECT_EQ(WriteFileAtomically(Ini(), "other", always).failure, SaveFailure::NoFreeName);
  EXPECT_EQ(ReadBytes(Ini()), "[GaleMetr]\r\nTest Seconds=9\r\n");
}

TEST_F(SettingsStoreTest, AFileOfTwoNamesIsSavedInPlaceSoThatBothNamesKeepIt) {
  WriteBytes(Ini(), "[Other]\r\nKeep=me\r\n");
  // A rename would give only Ini() the new content and leave second.ini with the old file, so this
  // one case has to be written in place.
  fs::create_hard_link(Ini(), Folder() / "second.ini");
  MonitorSettings settings;
  ASSERT_TRUE(LoadSettings(settings, Ini()));
  const std::string whole = "[Other]\r\nKeep=me\r\n[GaleMetr]\r\n" + DefaultLinesExcept("");
  EXPECT_EQ(ReadBytes(Ini()), whole);
  EXPECT_EQ(ReadBytes(Folder() / "second.ini"), whole);
  EXPECT_EQ(fs::hard_link_count(Ini()), 2u);
  // A shorter save cuts the file to its length.
  ASSERT_TRUE(WriteFileAtomically(Folder() / "second.ini", "[GaleMetr]\r\n"));
  EXPECT_EQ(ReadBytes(Ini()), "[GaleMetr]\r\n");
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"GUSTVANE.INI", "second.ini"}));
}

TEST(TemporaryFileName, ALongNameIsCutToFitIn255BytesNeverInsideACharacter) {
  const std::string e = "\xC3\xA9";        // é, 2 bytes
  const std::string zhong = "\xE4\xB8\xAD";  // 中, 3 bytes
  // One odd byte in front shifts each two-byte character, so the cut at 234 would fall inside one.
  std::string twoByte = "a";
  for (int i = 0; i < 127; ++i) twoByte += e;  // 255 bytes
  std::string threeByte;
  for (int i = 0; i < 85; ++i) threeByte += zhong;  // 255 bytes
  const struct {
    std::string name;
    std::size_t stemBytes;  // what is kept of the name: at most 255 - 21 = 234 bytes, whole characters
  } cases[] = {
      {std::string(234, 'x'), 234},
      {std::string(235, 'x'), 234},
      {twoByte, 233},           // "a" and 116 of é: a 117th would make 235
      {threeByte, 234},         // 78 of 中
      {threeByte.substr(0, 234), 234},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.size());
    // The token is written as 16 lower-case hex digits with leading zeros, which is the pattern
    // the clean-up at start looks for.
    const std::string made = TemporaryFilePath(fs::path("/x") / c.name, 0xABCull).filename().string();
    EXPECT_EQ(made, c.name.substr(0, c.stemBytes) + ".0000000000000abc.tmp");
    // 255 bytes is the longest name common file systems take; 234 of the old name and 21 added
    // reach it exactly.
    EXPECT_LE(made.size(), 255u);
  }
}

TEST_F(SettingsStoreTest, APathLongerThanTheSystemTakesMakesNoFolders) {
  // Longer than the 4095 bytes the system takes, though each folder name on its own is short
  // enough to be made. Creating them one by one would succeed for a while, so the length has to be
  // refused first.
  const fs::path ini = SettingsPathOfLength(4868);
  ASSERT_EQ(ini.native().size(), 4868u);
  MonitorSettings settings;
  LoadSettings(settings, ini);
  EXPECT_EQ(settings.TestSeconds, 2);
  EXPECT_FALSE(WriteFileAtomically(ini, "new"));
  // Covers both calls above: neither the load's write-back nor the direct save may leave the first
  // of the long folders behind.
  EXPECT_TRUE(FolderNames().empty());
}

TEST_F(SettingsStoreTest, AFailedSaveRemovesTheFoldersItMade) {
  const fs::path ini = Folder() / "made" / "for it" / "GUSTVANE.INI";
  const int status = RunInChild([&ini] {
    // As in the test of a write failing halfway, a limit of 16 bytes makes the 100-byte write
    // fail, here after the folders have been made for it.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{16, 16};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    return WriteFileAtomically(ini, std::string(100, 'x')) ? 3 : 0;
  });
  EXPECT_EQ(status, 0);
  // Both "made" and "for it" must be gone, while the test's own folder, which was there before the
  // save, stays.
  EXPECT_TRUE(FolderNames().empty());
}

}  // namespace
}  // namespace galemetr
