// Tests of the scenario reader: the shipped scenarios, every setting, the refusals and a fuzz run.
#include "sampling/scenario_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "sampling/monitor_view.h"
#include "sampling/probe_procedures.h"
#include "sampling/resource_metrics.h"
#include "settings/monitor_settings.h"
#include "tests/finishes_within.h"

namespace galemetr {
namespace {

namespace fs = std::filesystem;

// Feeds scenario text and files to ParseScenario and LoadScenarioFile and checks the result, which
// holds either a machine or an error made of file name, line and problem. The shipped scenarios go
// further: their machine is put behind a FakeProbe and run through the sampling functions, with
// the view here collecting error messages. The refusal tables build texts from short shared
// prefixes, so their expected line numbers depend on how many lines those prefixes have. A fuzz
// run and the format document's own examples are read as well. Shipped files and the document are
// found through ScenarioFolder.
class CountingView final : public MonitorView {
 public:
  std::vector<std::string> messages;
  void RepaintRect(const Rect16&) override {}
  void SetReadout(ResourceKind, std::int32_t) override {}
  void Beep() override {}
  bool IsMinimised() override { return false; }
  void Raise() override {}
  // The text arrives as a view, so a string is made of it here; the caller's characters need not
  // outlive the call.
  void ShowErrorMessage(std::string_view text, MessageIcon) override { messages.emplace_back(text); }
};

fs::path ScenarioFolder() {
  // Without the variable the path is relative, so the tests that read scenarios or the format
  // document must then run from the source root.
  const char* source = std::getenv("GALEMETR_SOURCE_DIR");
  return fs::path(source != nullptr ? source : ".") / "scenarios";
}

FakeMachine LoadShipped(const std::string& name) {
  const ScenarioResult result = LoadScenarioFile(ScenarioFolder() / name);
  // EXPECT and not ASSERT, because gtest's fatal checks return without a value and do not compile
  // in a function that returns one. After a failure the caller goes on with a default machine.
  EXPECT_TRUE(result.machine.has_value()) << result.error.Describe();
  return result.machine.value_or(FakeMachine{});
}

// Binary mode keeps carriage returns and other bytes as they are. A file that cannot be opened
// gives an empty string, so callers check for that before they use the text.
std::string ReadText(const fs::path& file) {
  std::ifstream stream(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

MonitorSettings DefaultThresholds() {
  MonitorSettings settings;
  settings.GlobalMemoryAlarm = 300;
  settings.GdiHeapAlarm = 80;
  settings.UserHeapAlarm = 80;
  settings.MenuHeapAlarm = 80;
  settings.StringHeapAlarm = 80;
  return settings;
}

// --- The shipped scenarios -----------------------------------------------------------------------------------

TEST(ShippedScenarioTest, EachDescribesTheMachineItIsNamedFor) {
  struct Case {
    const char* file;
    Flag16 isWin31;
    Flag16 heapsFound;
    std::size_t messages;
    std::uint32_t baseKB;
    std::int32_t swapFileKB;
  };
  // Missing heaps and a version without the search both leave heapsFound at 0. The message count
  // tells them apart: 1 where the search ran and failed, 0 where it was not run.
  const Case cases[] = {{"win31-heaps-found.scn", 1, 1, 0, 640, 8192},
                        {"win31-heaps-missing.scn", 1, 0, 1, 640, 4096},
                        {"win30-standard.scn", 0, 0, 0, 640, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    FakeProbe probe(LoadShipped(c.file));
    ResourceState state;
    CountingView view;
    // Must come first, since the IsWin31 it sets decides below whether the heaps are searched for.
    DetectWindowsVersion(state, probe);
    DiscoverMemorySizes(state, probe);
    if (state.IsWin31 != 0) FindUserHeaps(state, probe, TheGlobalEntry, view);

    EXPECT_EQ(state.IsWin31, c.isWin31);
    EXPECT_EQ(state.HeapsFound, c.heapsFound);
    EXPECT_EQ(view.messages.size(), c.messages);
    EXPECT_EQ(state.BaseMemoryKB, c.baseKB);
    EXPECT_EQ(state.SwapFileKB, c.swapFileKB);
  }
}

// Samples the scenario's whole timeline with the default thresholds: the alarms come one after another
// until all five stand, and are all gone at the end.
TEST(ShippedScenarioTest, HeapsFoundLoadRisesUntilEveryAlarmStandsThenFalls) {
  FakeProbe probe(LoadShipped("win31-heaps-found.scn"));
  ResourceState state;
  CountingView view;
  GLOBALENTRY entry;
  DetectWindowsVersion(state, probe);
  DiscoverMemorySizes(state, probe);
  FindUserHeaps(state, probe, entry, view);
  ASSERT_EQ(state.HeapsFound, 1);
  const MonitorSettings settings = DefaultThresholds();
  // The totals come from sizes found before the loop and are the fixed base of the memory
  // percentage; free memory is read anew for each sample.
  const MemoryTotals totals = ComputeMemoryTotals(state.BaseMemoryKB, state.ExtendedMemoryKB, state.SwapFileKB);

  std::vector<int> standing;
  for (int sample = 0; sample < 16; ++sample) {
    state.FreeMemoryKB = ReadFreeMemoryKB(probe);
    state.MemoryPercent = ComputeMemoryPercent(state.FreeMemoryKB, totals.TotalMemoryKB);
    // value() throws if the heap cannot be read, which ends the test, so the scenario must give
    // both heaps at each of the 16 samples.
    const HeapSpaces gdi = ReadGdiHeap(probe).value();
    const HeapSpaces user = ReadUserHeap(probe).value();
    state.GdiPercent = ComputeHeapPercent(gdi.FreeBytes, gdi.Size);
    state.UserPercent = ComputeHeapPercent(user.FreeBytes, user.Size);
    state.MenuPercent = ComputeBlockPercent(ComputeBlockRemaining(ReadMenuBlockSize(state, probe, entry)));
    state.StringPercent = ComputeBlockPercent(ComputeBlockRemaining(ReadStringBlockSize(state, probe, entry)));
    EXPECT_GE(state.MemoryPercent, 0) << "sample " << sample;
    int count = 0;
    for (ResourceKind kind : kAllResourceKinds) count += IsOverThreshold(kind, state, settings) ? 1 : 0;
    standing.push_back(count);
  }

  const auto peak = std::find(standing.begin(), standing.end(), kResourceKindCount);
  ASSERT_NE(peak, standing.end()) << "no sample at which all five alarms stand";
  EXPECT_EQ(standing.front(), 0);
  // The range ends at peak + 1 so that the peak itself is compared, which is valid because peak
  // was checked against end() above. Equal neighbours pass, so 0, 1, 1, 3, 5 would do. After the
  // peak just the last sample is checked.
  EXPECT_TRUE(std::is_sorted(standing.begin(), peak + 1));
  EXPECT_EQ(standing.back(), 0);
}

// --- Every setting -------------------------------------------------------------------------------------------

TEST(ScenarioParseTest, EverySettingReachesTheMachine) {
  // Mixes what the reader has to accept: a byte order mark, CRLF and LF line ends, names in either
  // case, runs of blanks, comments, decimal and hex numbers. Order matters too: the cmos settings
  // follow "cmos = unreadable" and do not undo it, and the strings block gives its text and bytes
  // before its size, so the writes cannot be checked against the size as they are read.
  const char kText[] =
      "\xEF\xBB\xBF# all of it\r\n"
      "[Machine]\r\n"
      "version = 0x5F03\n"
      "win flags = 0x20\n"
      "cmos = unreadable\n"
      "CMOS  base   memory = 640      # blanks inside a key do not matter\n"
      "cmos extended memory = 0x3C00\n"
      "cmos register 0x32 = 0x19\n"
      "platform base memory = 639\n"
      "platform extended memory = 4000000\n"
      "swap file pages = 2048\n"
      "page size = 4096\n"
      "user segment = 0x0477\n"
      "module KERNEL = 0x010F\n"
      "module user = 0x0200\n"
      "global items = 9\n"
      "next block fails = 2, 5 7\n"
      "tick count = 123456\n"
      "clock = fixed\n"
      "[block]\n"
      "handle = 0x0010\n"
      "size = 4096\n"
      "owner = kernel\n"
      "[block]\n"
      "name = strings\n"
      "text at 3 = \"Mi&n\\x00\\\"#\"   # a quote, a hash and a NUL byte inside the text\n"
      "bytes at 0 = 4d 69 26\n"
      "fill = 0xCC\n"
      "bytes at 10 = 53 79 73 43\n"
      "handle = 0x04C6\n"
      "size = 100000\n"
      "heap = yes\n"
      "owner = USER\n"
      "type = 0x2\n"
      "lock = fails\n"
      "[block]\n"
      "handle = 0x04D6\n"
      "size = 40\n"
      "held bytes = 20\n"
      "heap = 3\n"
      "owner = 0x0300\n"
      "[timeline]\n"
      "free=6000K gdi=30000/0 user=40000/65536 strings=20000\n"
      "free=2M gdi=none 0x04D6=fail repeat=3\n"
      "user=none\n";
  const ScenarioResult result = ParseScenario(kText, "all.scn");
  ASSERT_TRUE(result.machine.has_value()) << result.error.Describe();
  const FakeMachine& machine = *result.machine;

  EXPECT_EQ(machine.version, 0x5F03);
  EXPECT_EQ(machine.winFlags, 0x20u);
  EXPECT_FALSE(machine.cmos.has_value());
  EXPECT_EQ(machine.platformMemory, (PlatformMemorySizes{639, 4'000'000}));
  EXPECT_EQ(machine.swapFilePages, 2048u);
  EXPECT_EQ(machine.pageSize, 4096);
  EXPECT_EQ(machine.userSegment, 0x0477);
  // Three and not four: "module user" matches the USER that is already there, whatever its case,
  // instead of adding an entry.
  ASSERT_EQ(machine.modules.size(), 3u);
  EXPECT_EQ(machine.modules[0].handle, 0x0200);  // USER renumbered, GDI kept, KERNEL added
  EXPECT_EQ(machine.modules[1].handle, kFakeGdiModule);
  EXPECT_EQ(machine.modules[2].name, "KERNEL");
  EXPECT_EQ(machine.globalItemCount, 9);
  EXPECT_EQ(machine.failingNextCalls, (std::vector<std::uint32_t>{2, 5, 7}));
  EXPECT_EQ(machine.tickCount, 123456u);
  EXPECT_EQ(machine.clock, FakeClock::Fixed);

  ASSERT_EQ(machine.globalHeap.size(), 3u);
  EXPECT_EQ(machine.globalHeap[0].hOwner, 0x010F);
  EXPECT_EQ(machine.globalHeap[0].bytes.size(), 4096u);
  const FakeBlock& strings = machine.globalHeap[1];
  EXPECT_EQ(strings.hBlock, 0x04C6);
  // The declared size stays 100000 although fewer bytes are held, so the two figures must not be
  // taken for one another.
  EXPECT_EQ(strings.dwBlockSize, 100000u);
  EXPECT_EQ(strings.bytes.size(), 65536u);  // a block holds at most 64 KB
  EXPECT_EQ(strings.wHeapPresent, 1);
  EXPECT_EQ(strings.hOwner, 0x0200);
  EXPECT_EQ(strings.wType, 2);
  EXPECT_FALSE(strings.lockable);
  // Fifteen bytes reach one past the write at 10 to 13, so the last one shows that the fill
  // resumes there.
  const std::vector<std::uint8_t> start(strings.bytes.begin(), strings.bytes.begin() + 15);
  // The fill came after the first two writes and wiped them; only the last write shows.
  EXPECT_EQ(start, (std::vector<std::uint8_t>{0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 'S', 'y',
                                              's', 'C', 0xCC}));
  const FakeBlock& small = machine.globalHeap[2];
  EXPECT_EQ(small.bytes.size(), 20u);
  EXPECT_EQ(small.wHeapPresent, 3);
  EXPECT_EQ(small.hOwner, 0x0300);
  EXPECT_TRUE(small.lockable);

  ASSERT_EQ(machine.timeline.size(), 3u);
  const FakeStep& first = machine.timeline[0];
  EXPECT_EQ(first.freeBytes, 6000u * 1024);
  EXPECT_EQ(first.gdi, (HeapSpaces{30000, 0}));
  // The size 65536 is stored as 0, which is what it leaves in 16 bits, so 64 KB and a written 0
  // look the same here.
  EXPECT_EQ(first.user, (HeapSpaces{40000, 0}));
  ASSERT_EQ(first.blockSizes.size(), 1u);
  EXPECT_EQ(first.blockSizes[0].hBlock, 0x04C6);
  EXPECT_EQ(first.blockSizes[0].size, 20000u);
  const FakeStep& second = machine.timeline[1];
  EXPECT_EQ(second.freeBytes, 2u * 1024 * 1024);
  EXPECT_EQ(second.gdi, std::nullopt);
  EXPECT_EQ(second.user, (HeapSpaces{40000, 0}));  // carried over
  // Unlike the heaps, block sizes are not copied from the step before: the entry for strings is
  // absent, and the one here is the failing 0x04D6.
  ASSERT_EQ(second.blockSizes.size(), 1u);
  EXPECT_EQ(second.blockSizes[0].size, std::nullopt);
  EXPECT_EQ(second.repeat, 3u);
  EXPECT_EQ(machine.timeline[2].user, std::nullopt);
  EXPECT_EQ(machine.timeline[2].freeBytes, 2u * 1024 * 1024);
}

TEST(ScenarioParseTest, ReadableCmosHoldsTheMemoryBytesLowFirst) {
  const ScenarioResult result = ParseScenario(
      "[machine]\nversion = 3\ncmos base memory = 640\ncmos extended memory = 15360\n"
      "[timeline]\nfree=0 gdi=0/0 user=0/0\n",
      "cmos.scn");
  ASSERT_TRUE(result.machine.has_value()) << result.error.Describe();
  const CmosBytes& cmos = result.machine->cmos.value();
  // 640 is 0x0280, stored as 0x80 then 0x02; 15360 is 0x3C00, stored as 0x00 then 0x3C.
  EXPECT_EQ(cmos[0x15], 0x80);
  EXPECT_EQ(cmos[0x16], 0x02);
  EXPECT_EQ(cmos[0x17], 0x00);
  EXPECT_EQ(cmos[0x18], 0x3C);
  EXPECT_EQ(result.machine->clock, FakeClock::Running);
}

// --- Refusals ------------------------------------------------------------------------------------------------

std::string Repeated(std::string_view text, int times) {
  std::string all;
  for (int index = 0; index < times; ++index) all += text;
  return all;
}

std::string Blocks(int count, std::uint32_t size) {
  std::string text;
  for (int index = 0; index < count; ++index) {
    text += "[block]\nhandle = " + std::to_string(index + 1) + "\nsize = " + std::to_string(size) + "\n";
  }
  return text;
}

TEST(ScenarioParseTest, RefusalsNameTheFileTheLineAndTheProblem) {
  const std::string machine = "[machine]\nversion = 0x0A03\n";
  const std::string timeline = "[timeline]\nfree=1M gdi=1/0 user=2/0\n";
  struct Case {
    const char* name;
    std::string text;
    std::uint32_t line;
    // A fragment looked for in the problem, so the rest of the wording is free to change.
    const char* problem;
  };
  const Case cases[] = {
      {"unknown key", machine + "colour = red\n" + timeline, 3, "unknown key \"colour\" in [machine]"},
      {"bad number", "[machine]\nversion = 0x0G03\n" + timeline, 2, "bad number \"0x0G03\" for version"},
      {"negative number", "[machine]\nversion = -3\n" + timeline, 2, "bad number \"-3\""},
      {"out-of-range byte", machine + "cmos register 0x15 = 300\n" + timeline, 3, "is too large (at most 255)"},
      {"register beyond 63", machine + "cmos register 64 = 1\n" + timeline, 3, "the cmos register: \"64\""},
      {"out-of-range word", "[machine]\nversion = 65536\n" + timeline, 2, "is too large (at most 65535)"},
      {"heap size above 64 KB", machine + "[timeline]\nfree=1 gdi=1/65537 user=0/0\n", 4, "gdi size"},
      {"too many blocks", machine + Blocks(257, 1) + timeline, 2 + 256 * 3 + 1, "more than 256 blocks"},
      {"blocks hold too much", machine + Blocks(65, 65536) + timeline, 2 + 64 * 3 + 1, "more than 4194304 bytes"},
      {"overlong line", machine + "# " + std::string(5000, 'a') + "\n" + timeline, 3, "longer than 4096"},
      {"too many lines", machine + std::string(20000, '\n'), 20001, "more than 20000 lines"},
      {"too many steps", machine + "[timeline]\n" + Repeated("free=1 gdi=1/0 user=1/0\n", 1001), 1004,
       "more than 1000 timeline steps"},
      {"no timeline", machine + Blocks(1, 10), 5, "ends without a [timeline] section"},
      {"block before machine", "[block]\nhandle = 1\n", 1, "[block] before [machine]"},
      {"setting before any section", "version = 3\n", 1, "outside a section"},
      {"empty file", "", 1, "no [machine] or [host] section"},
      {"no version", "[machine]\nwin flags = 0\n" + timeline, 1, "[machine] gives no version"},
      {"timeline without steps", machine + "[timeline]\n# nothing yet\n", 3, "has no steps"},
      {"block after timeline", machine + timeline + Blocks(1, 10), 5, "the timeline comes last"},
      {"unknown section", machine + "[blocks]\n", 3, "unknown section \"[blocks]\""},
      {"unclosed section", machine + "[block\n", 3, "closing ]"},
      {"truncated in a block", machine + "[block]\nhandle = 0x10\n", 3, "the block has no size"},
      {"truncated in a text", machine + "[block]\nhandle = 1\nsize = 9\ntext at 1 = \"Mi&", 6, "double quotes"},
      {"truncated after a key", machine + "[block]\nhandle = 1\nsize =", 5, "no value after \"size\""},
      {"binary junk", "\x7F" "ELF\x02\x01\x01", 1, "the control character 0x7F"},
      {"NUL bytes", std::string("[machine]\nversion\0 = 3\n", 23), 2, "a NUL byte"},
      {"character outside ASCII", "[machine]\nversion = 3\xC3\xA9\n", 2, "outside ASCII"},
      {"key given twice", machine + "version = 3\n" + timeline, 3, "\"version\" is given twice"},
      {"duplicate handle", machine + Blocks(1, 10) + "[block]\nhandle = 0x0001\nsize = 1\n" + timeline, 6,
       "already has the handle 0x0001"},
      {"text past the block", machine + "[block]\nhandle = 1\nsize = 10\ntext at 8 = \"Mi&n\"\n" + timeline, 6,
       "run past the 10 bytes"},
      {"unknown owner", machine + "[block]\nhandle = 1\nsize = 1\nowner = KERNEL\n" + timeline, 6,
       "no module named \"KERNEL\""},
      {"odd hex bytes", machine + "[block]\nhandle = 1\nsize = 9\nbytes at 0 = 4D6\n" + timeline, 6,
       "pairs of hex digits"},
      {"unknown escape", machine + "[block]\nhandle = 1\nsize = 9\ntext at 0 = \"a\\n\"\n" + timeline, 6,
       "unknown escape"},
      {"first step incomplete", machine + "[timeline]\nfree=1M gdi=1/0\n", 4, "first step must give"},
      {"blanks around = in a step", machine + "[timeline]\nfree = 1M\n", 4, "without blanks around ="},
      {"unknown block in a step", machine + "[timeline]\nfree=1 gdi=1/0 user=1/0 menu=20000\n", 4,
       "no block named or with the handle \"menu\""},
      {"repeat of 0", machine + "[timeline]\nfree=1 gdi=1/0 user=1/0 repeat=0\n", 4, "at least 1"},
      {"free too large", machine + "[timeline]\nfree=99999999999999999999K gdi=1/0 user=1/0\n", 4,
       "bad number"},
      {"step value given twice", machine + "[timeline]\nfree=1 free=2 gdi=1/0 user=1/0\n", 4,
       "\"free\" is given twice in one step"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScenarioResult result = ParseScenario(c.text, "bad.scn");
    ASSERT_FALSE(result.machine.has_value());
    EXPECT_EQ(result.error.fileName, "bad.scn");
    EXPECT_EQ(result.error.line, c.line) << result.error.Describe();
    EXPECT_NE(result.error.problem.find(c.problem), std::string::npos) << result.error.Describe();
    EXPECT_EQ(result.error.Describe(), "bad.scn, line " + std::to_string(c.line) + ": " + result.error.problem);
  }
}

// Each limit at its edge is taken, and one past it refused: a line of 4,096 characters (its CR not counted),
// 20,000 lines.
TEST(ScenarioParseTest, LimitsAreTakenAtTheirEdgeAndRefusedOnePast) {
  const std::string machine = "[machine]\nversion = 0x0A03\n";
  const std::string timeline = "[timeline]\nfree=1M gdi=1/0 user=2/0\n";
  // Two characters of "# " and 4094 more. As a comment the line sets nothing, so its length alone
  // decides.
  const std::string comment4096 = "# " + std::string(4094, 'a');
  ASSERT_EQ(comment4096.size(), 4096u);
  struct Case {
    const char* name;
    std::string text;
    bool taken;
  };
  // Machine and timeline take two lines each, so 20000 - 4 empty lines make 20000 in total and
  // 20000 - 3 make one too many. The newline at the very end does not start a counted line.
  const Case cases[] = {
      {"a line of 4096 characters", machine + comment4096 + "\n" + timeline, true},
      {"a line of 4096 characters and its CR", machine + comment4096 + "\r\n" + timeline, true},
      {"a line of 4097 characters", machine + comment4096 + "a\n" + timeline, false},
      {"20000 lines", machine + std::string(20000 - 4, '\n') + timeline, true},
      {"20001 lines", machine + std::string(20000 - 3, '\n') + timeline, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScenarioResult result = ParseScenario(c.text, "edge.scn");
    EXPECT_EQ(result.machine.has_value(), c.taken) << result.error.Describe();
  }
}

TEST(ScenarioFileTest, AFileThatIsMissingOrLargerThanOneMegabyteIsRefused) {
  const fs::path folder =
      fs::temp_directory_path() / ("galemetr-scenario-test-" + std::to_string(std::random_device{}()));
  fs::create_directories(folder);
  const fs::path large = folder / "large.scn";
  {
    // The inner scope closes the stream, so the bytes have been written out before the load looks
    // at the file.
    std::ofstream stream(large, std::ios::binary);
    // The start is a complete scenario and the rest is one long comment, so the file passes the
    // limit by the length of that start.
    stream << "[machine]\nversion = 3\n[timeline]\nfree=1 gdi=1/0 user=1/0\n"
           << std::string(kMaxScenarioFileBytes, '#');
  }
  const ScenarioResult tooLarge = LoadScenarioFile(large);
  EXPECT_FALSE(tooLarge.machine.has_value());
  // A refusal of the file as a whole has no line, and Describe then leaves the line part out.
  EXPECT_EQ(tooLarge.error.Describe(), large.string() + ": the file is larger than 1048576 bytes");

  const ScenarioResult missing = LoadScenarioFile(folder / "missing.scn");
  EXPECT_FALSE(missing.machine.has_value());
  EXPECT_EQ(missing.error.Describe(), (folder / "missing.scn").string() + ": the file cannot be found");
  fs::remove_all(folder);
}

TEST(ScenarioFileTest, ADeviceAPipeAFolderOrALinkToThemIsRefusedAtOnceByName) {
  const fs::path folder =
      fs::temp_directory_path() / ("galemetr-scenario-devices-" + std::to_string(std::random_device{}()));
  fs::create_directories(folder);
  // Nothing opens the other end of the pipe, so a reader that opened it in the ordinary way would
  // wait for a writer.
  ASSERT_EQ(mkfifo((folder / "fifo.scn").c_str(), 0600), 0);
  fs::create_symlink(folder / "fifo.scn", folder / "fifo-link.scn");
  fs::create_symlink("/dev/null", folder / "null-link.scn");
  fs::create_symlink(folder / "nowhere.scn", folder / "nowhere-link.scn");
  fs::create_directory(folder / "folder.scn");
  const struct {
    fs::path file;
    const char* reason;
  } cases[] = {
      {folder / "fifo.scn", "it is a pipe, not a file"},
      {folder / "fifo-link.scn", "it is a pipe, not a file"},
      {"/dev/null", "it is a device, not a file"},
      {"/dev/zero", "it is a device, not a file"},
      {folder / "null-link.scn", "it is a device, not a file"},
      {folder / "nowhere-link.scn", "it is a link that leads nowhere or cannot be followed"},
      {folder / "folder.scn", "it is a folder, not a file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.string());
    // Reading /dev/zero has no end and opening the pipe can block, so the load is given 3 s;
    // without that limit a regression would hang the whole run. An empty result means the time ran
    // out. The lambda holds its own copy of the path and no reference to the loop's case.
    const std::optional<ScenarioResult> result =
        test::FinishesWithin(std::chrono::seconds(3), [file = c.file] { return LoadScenarioFile(file); });
    ASSERT_TRUE(result) << "the load did not end within 3 s";
    EXPECT_FALSE(result->machine.has_value());
    // The path is named as it was given: a link is reported under its own name, with the reason
    // that fits its target.
    EXPECT_EQ(result->error.Describe(), c.file.string() + ": " + c.reason);
  }
  // remove_all deletes the links themselves and does not follow them, so /dev/null is untouched.
  fs::remove_all(folder);
}

// --- Fuzz ----------------------------------------------------------------------------------------------------

// Random texts built from the format's own pieces, and shipped scenarios with random damage: every one is
// either read or refused with a line inside the text, and none crashes or hangs (the sanitizers watch).
TEST(ScenarioFuzzTest, AnyInputIsReadOrRefusedCleanly) {
  // Whole keywords let random texts get further into the reader than random bytes would. Several
  // numbers sit at the 16-, 32- and 64-bit edges. The NUL piece is built by length, because a
  // literal "\0" converts to an empty string.
  const std::string pieces[] = {"[machine]", "[block]", "[timeline]", "[", "]", "=", " = ", "\n", "\r\n", "#",
                                "\"", "\\", "\\x", "0x", "version", "cmos", "register", "size", "handle",
                                "text at", "bytes at", "fill", "held bytes", "name", "owner", "USER", "free=",
                                "gdi=", "user=", "repeat=", "/", "none", "fail", "K", "M", "65535", "65536",
                                "4294967295", "18446744073709551615", "0", "1", "Mi&n", " ", "\t", std::string(1, '\0'),
                                "\xFF", "\x01", "module", "next block fails", ","};
  std::vector<std::string> seeds;
  for (const char* file : {"win31-heaps-found.scn", "win31-heaps-missing.scn", "win30-standard.scn"}) {
    seeds.push_back(ReadText(ScenarioFolder() / file));
    ASSERT_FALSE(seeds.back().empty()) << file;
  }

  // A fixed seed makes the rounds repeat with the same standard library, so a reported round
  // number can be reached again.
  std::mt19937 random(20240607u);
  // The bound must be at least 1, as bound - 1 on an unsigned 0 wraps to the largest value. The
  // damage loop below therefore stops once an erase has emptied the text.
  auto below = [&](std::size_t bound) { return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random); };
  int read = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    if (round % 2 == 0) {
      const std::size_t count = below(60);
      for (std::size_t index = 0; index < count; ++index) text += pieces[below(std::size(pieces))];
    } else {
      text = seeds[below(seeds.size())];
      const std::size_t damage = 1 + below(6);
      for (std::size_t index = 0; index < damage && !text.empty(); ++index) {
        const std::size_t at = below(text.size());
        switch (below(4)) {
          case 0: text[at] = static_cast<char>(below(256)); break;
          case 1: text.erase(at, below(40)); break;
          case 2: text.insert(at, pieces[below(std::size(pieces))]); break;
          // substr makes a copy first, so the text can be inserted into itself. This doubles up to
          // 199 characters, which can repeat keys and section headers.
          default: text.insert(at, text.substr(at, below(200))); break;
        }
      }
    }
    const ScenarioResult result = ParseScenario(text, "fuzz.scn");
    if (result.machine) {
      ++read;
      continue;
    }
    // One more than the newlines, so that an error in a last line without a newline, or in an
    // empty text, still fits.
    const auto lines = static_cast<std::uint32_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    ASSERT_FALSE(result.error.problem.empty()) << "round " << round;
    ASSERT_LE(result.error.line, lines) << "round " << round << ": " << result.error.Describe();
  }
  EXPECT_GT(read, 0);  // some damage leaves a readable scenario, so both ways are exercised
}


// --- A machine of today ------------------------------------------------------------------------------------------

namespace described_host {

// Three lines here and four in each process block below. The refusal cases count on it: the first
// line after kHost is 4, and the first after kHost + kLeaky is 8.
const std::string kHost = "[host]\nphysical memory = 16G\npage file = 2G\n";
const std::string kLeaky = "[process]\nname = leaky\nimage = leaky.exe\nid = 4242\n";
const std::string kShell = "[process]\nname = shell\nimage = explorer.exe\nid = 1000\n";

}  // namespace described_host

TEST(ScenarioHostTest, DescribesTheMemoryStatusTheQuotasAndTheProcessesOverTheTimeline) {
  using namespace described_host;
  // The third process reuses the id 4242. That is accepted because leaky ends in the third step
  // and the new one starts in the fourth.
  const ScenarioResult result = ParseScenario(
      "[host]\nphysical memory = 16G\ncommit limit = 20G\ngdi quota = 12000\nuser quota = absent\n" + kLeaky +
          kShell + "[process]\nname = later\nimage = Code Helper.exe\nid = 4242\nopens = no\n"
          "[timeline]\nfree=6G gdi=3000 user=900 leaky=100/20 shell=800/400\n"
          "leaky=200/21 repeat=3\n"
          "free=5000M user=950 leaky=end\n"
          "later=5/6\n",
      "host.scn");
  ASSERT_TRUE(result.machine.has_value()) << result.error.Describe();
  const FakeMachine& machine = *result.machine;
  ASSERT_TRUE(machine.host.has_value());
  // As the host's probe reports them: no CMOS, all of physical memory in one figure, the swap file in 4 KB pages.
  EXPECT_FALSE(machine.cmos.has_value());
  EXPECT_EQ(machine.platformMemory, (PlatformMemorySizes{0, 16 * 1024 * 1024}));
  // The commit limit of 20 GB less 16 GB of physical memory leaves 4 GB, and 4 GB / 4096 is
  // 1048576 pages.
  EXPECT_EQ(machine.swapFilePages, 1048576u);  // 4 GB beyond physical memory
  EXPECT_EQ(machine.pageSize, 4096);
  EXPECT_EQ(machine.winFlags, 0x21u);
  EXPECT_EQ(machine.host->quotas.Gdi, 12000u);
  // "absent" means there is no quota value, unlike a quota of 0, which is kept as a figure.
  EXPECT_FALSE(machine.host->quotas.User.has_value());
  EXPECT_TRUE(machine.host->countsGuiObjects);
  ASSERT_EQ(machine.host->processes.size(), 3u);
  EXPECT_EQ(machine.host->processes[2].image, "Code Helper.exe");
  EXPECT_EQ(machine.host->processes[2].id, 4242u);
  EXPECT_FALSE(machine.host->processes[2].opens);

  ASSERT_EQ(machine.timeline.size(), 4u);
  EXPECT_EQ(machine.timeline[0].freeBytes, 6ull << 30);
  EXPECT_EQ(machine.timeline[2].freeBytes, 5000ull << 20);
  EXPECT_EQ(machine.timeline[1].repeat, 3u);
  // The session's counts carry on from step to step, each kind by itself.
  ASSERT_TRUE(machine.timeline[3].sessionObjects.has_value());
  // 3000 was given in the first step and 950 in the third; the last step gives neither.
  EXPECT_EQ(machine.timeline[3].sessionObjects->Gdi, 3000u);
  EXPECT_EQ(machine.timeline[3].sessionObjects->User, 950u);
  ASSERT_EQ(machine.timeline[0].processCounts.size(), 2u);
  EXPECT_EQ(machine.timeline[1].processCounts[0].objects->Gdi, 200u);
  EXPECT_FALSE(machine.timeline[2].processCounts[0].objects.has_value());  // leaky ends
  // An index into the processes, not an id: ids can repeat, as 4242 does here.
  EXPECT_EQ(machine.timeline[3].processCounts[0].process, 2u);
}

TEST(ScenarioHostTest, APlatformThatCannotCountAndASessionNeverCounted) {
  using namespace described_host;
  // The largest counts the format takes (the session's 65,536), and quotas as the registry can hold them: from 0
  // to the largest 32-bit figure, outside Windows' ranges too.
  const ScenarioResult result = ParseScenario(kHost + "gui objects = not counted\nuser quota = 4294967295\n" +
                                                  "gdi quota = 0\n" + kLeaky + "[timeline]\nfree=1G leaky=65536/1\n",
                                              "wine.scn");
  ASSERT_TRUE(result.machine.has_value()) << result.error.Describe();
  EXPECT_FALSE(result.machine->host->countsGuiObjects);
  EXPECT_EQ(result.machine->host->quotas.User, 4294967295u);
  EXPECT_EQ(result.machine->host->quotas.Gdi, 0u);
  EXPECT_EQ(result.machine->timeline[0].processCounts[0].objects->Gdi, 65536u);
  // No step gives gdi or user, which leaves the session without counts instead of at 0.
  EXPECT_FALSE(result.machine->timeline[0].sessionObjects.has_value());
  // From the page file of 2 GB: 2 GB / 4096 = 524288.
  EXPECT_EQ(result.machine->swapFilePages, 524288u);
}

TEST(ScenarioHostTest, RefusalsNameTheFileTheLineAndTheProblem) {
  using namespace described_host;
  const std::string timeline = "[timeline]\nfree=1G\n";
  struct Case {
    const char* name;
    std::string text;
    std::uint32_t line;
    const char* problem;
  };
  const Case cases[] = {
      {"both kinds of machine", kHost + "[machine]\nversion = 3\n", 4, "a second machine"},
      {"no physical memory", "[host]\npage file = 1G\n" + timeline, 1, "gives no physical memory"},
      {"page file and commit limit", kHost + "commit limit = 20G\n" + timeline, 4, "not both"},
      {"commit limit below physical", "[host]\nphysical memory = 16G\ncommit limit = 8G\n" + timeline, 1,
       "less than the physical memory"},
      {"size beyond a petabyte", "[host]\nphysical memory = 1048577G\n" + timeline, 2, "is too large"},
      {"quota beyond 32 bits", kHost + "user quota = 4294967296\n" + timeline, 4, "at most 4294967295"},
      {"counting neither", kHost + "gui objects = sometimes\n" + timeline, 4, "counted or not counted"},
      {"unknown host key", kHost + "cpu = fast\n" + timeline, 4, "unknown key \"cpu\" in [host]"},
      {"block on a host", kHost + "[block]\n", 4, "[block] is for a Windows 3.x [machine]"},
      {"process on a 3.x machine", "[machine]\nversion = 3\n[process]\n", 3, "[process] is for a [host]"},
      {"process without an id", kHost + "[process]\nname = a\nimage = a.exe\n" + timeline, 4, "has no id"},
      {"process without an image", kHost + "[process]\nname = a\nid = 1\n" + timeline, 4, "has no image"},
      {"process without a name", kHost + "[process]\nimage = a.exe\nid = 1\n" + timeline, 4, "has no name"},
      {"image name too long", kHost + "[process]\nimage = " + std::string(64, 'a') + "\n", 5,
       "at most 63 characters"},
      {"two processes with one name", kHost + kLeaky + "[process]\nname = LEAKY\n", 9, "already named"},
      {"too many processes", kHost + Repeated("[process]\nname = p\nimage = p\nid = 1\n", 1) +
                                 [] {
                                   // Adds 4096 processes to the single one before them, so the
                                   // 4097th header is at 3 + 4 * 4096 + 1. The names differ, so
                                   // that the limit and not a repeated name refuses the text. The
                                   // id 1 occurs twice without harm, as ids clash between running
                                   // processes.
                                   std::string text;
                                   for (int index = 0; index < 4096; ++index) {
                                     text += "[process]\nname = p" + std::to_string(index) + "\nimage = p\nid = " +
                                             std::to_string(index) + "\n";
                                   }
                                   return text;
                                 }(),
       4 + 4 * 4096, "more than 4096 processes"},
      {"first step without free", kHost + "[timeline]\ngdi=1 user=1\n", 5, "must give free"},
      {"session half given", kHost + "[timeline]\nfree=1G gdi=1\n", 5, "together, or neither"},
      {"session given late", kHost + "[timeline]\nfree=1G\ngdi=5\n", 6, "from the first step on, or never"},
      {"session count too large", kHost + "[timeline]\nfree=1G gdi=65537 user=1\n", 5, "at most 65536"},
      {"unknown process", kHost + "[timeline]\nfree=1G chrome=1/1\n", 5, "no process named \"chrome\""},
      {"counts without a slash", kHost + kLeaky + "[timeline]\nfree=1G leaky=12\n", 9, "gdi/user"},
      {"process count too large", kHost + kLeaky + "[timeline]\nfree=1G leaky=1/65537\n", 9, "at most 65536"},
      {"ends before it starts", kHost + kLeaky + "[timeline]\nfree=1G leaky=end\n", 9, "before it has started"},
      {"comes back after its end",
       kHost + kLeaky + "[timeline]\nfree=1G leaky=1/1\nleaky=end\nleaky=2/2\n", 11,
       "ended at line 10; a process started again is another [process]"},
      {"two running with one id",
       kHost + kLeaky + "[process]\nname = twin\nimage = twin.exe\nid = 4242\n[timeline]\nfree=1G leaky=1/1\n"
                        "twin=1/1\n",
       14, "starts while \"leaky\" still runs with the id 4242"},
      {"a process twice in a step", kHost + kLeaky + "[timeline]\nfree=1G leaky=1/1 leaky=2/2\n", 9,
       "given twice in one step"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScenarioResult result = ParseScenario(c.text, "bad.scn");
    ASSERT_FALSE(result.machine.has_value());
    EXPECT_EQ(result.error.line, c.line) << result.error.Describe();
    EXPECT_NE(result.error.problem.find(c.problem), std::string::npos) << result.error.Describe();
  }
}

// The examples of docs/scenario-format.md (the indented blocks under its "Example" headings) are files the
// program takes.
TEST(ScenarioFormatDocument, ItsExamplesAreAccepted) {
  const std::string document = ReadText(ScenarioFolder().parent_path() / "docs" / "scenario-format.md");
  ASSERT_FALSE(document.empty());
  int examples = 0;
  // Matches the word at the end of a line, so an example is found if its heading ends in it.
  for (std::size_t heading = document.find("Example\n"); heading != std::string::npos;
       heading = document.find("Example\n", heading + 1)) {
    std::string example;
    std::size_t line = document.find('\n', heading) + 1;
    while (line < document.size()) {
      const std::size_t end = std::min(document.find('\n', line), document.size());
      const std::string_view text(document.data() + line, end - line);
      // A block must follow its heading with nothing but blank lines between; other text ends the
      // loop at once and leaves an empty example, which the reader refuses. Blank lines inside the
      // block do not end it.
      if (!text.empty() && !text.starts_with("    ")) break;
      // Four columns of indent are taken off and blank lines left out, so a line number in an
      // error counts within the joined text, not in the document.
      if (!text.empty()) example += std::string(text.substr(4)) + "\n";
      line = end + 1;
    }
    SCOPED_TRACE(example);
    const ScenarioResult result = ParseScenario(example, "example.scn");
    EXPECT_TRUE(result.machine.has_value()) << result.error.Describe();
    ++examples;
  }
  // Guards against headings that are no longer found, where the loop would check nothing and pass.
  // The figure has to be raised when the document gains an example.
  EXPECT_EQ(examples, 2);
}

}  // namespace
}  // namespace galemetr
