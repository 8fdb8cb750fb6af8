// Tests of the host probe: version, memory figures and GUI object counts on the running system and from
// described figures, the empty heap list, and one sample through the real cycle.
#include "sampling/host_probe_win.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "sampling/gui_object_limit.h"
#include "sampling/gui_object_source_win.h"
#include "sampling/probe_procedures.h"
#include "sampling/resource_metrics.h"
#include "sampling/sampling_cycle.h"
#include "tests/win/described_gui_objects.h"

namespace galemetr {
namespace {

using test::DescribedGuiObjects;
using test::DescribedProcess;

// Uses EXPECT_TRUE because ASSERT_TRUE would need a void function. If the call fails the test is
// marked failed and the caller goes on with the zeroed figures.
MEMORYSTATUSEX SystemMemory() {
  MEMORYSTATUSEX status{};
  // The call fails unless dwLength already holds the size of the structure.
  status.dwLength = sizeof status;
  EXPECT_TRUE(GlobalMemoryStatusEx(&status));
  return status;
}

// Keeps what the program sends to its view in call order, so that a test can compare whole
// sequences. Beep is dropped and IsMinimised has a fixed answer, so no test here covers a
// minimised window.
class RecordingView final : public MonitorView {
 public:
  void RepaintRect(const Rect16& area) override { repaints.push_back(area); }
  void SetReadout(ResourceKind kind, std::int32_t amount) override { readouts.push_back({kind, amount}); }
  void Beep() override {}
  bool IsMinimised() override { return false; }
  void Raise() override { ++raises; }
  // The text arrives as a view that may end with the call, so it is kept as a string of its own.
  void ShowErrorMessage(std::string_view text, MessageIcon) override { messages.emplace_back(text); }

  struct Readout {
    ResourceKind kind;
    std::int32_t amount;
  };
  std::vector<Rect16> repaints;
  std::vector<Readout> readouts;
  std::vector<std::string> messages;
  int raises = 0;
};

// Whether this platform counts GUI objects for the whole session: what the probe's GDI and USER figures
// depend on.
bool PlatformCountsSessionObjects() {
  // GetGuiResources returns 0 both for "no objects" and for a failure, and only the last error
  // tells them apart. Clearing it first keeps an ERROR_CALL_NOT_IMPLEMENTED left by an earlier
  // call from being taken for this one's.
  SetLastError(ERROR_SUCCESS);
  const DWORD objects = GetGuiResources(GR_GLOBAL, GR_GDIOBJECTS);
  // A zero with any other error still means that the platform implements the count.
  return objects != 0 || GetLastError() != ERROR_CALL_NOT_IMPLEMENTED;
}

TEST(HostProbe, ReportsAVersionOtherThan310SoTheProgramTakesThe30Path) {
  HostProbe probe;
  const std::uint16_t version = probe.ReadVersion();
  std::printf("[ host ] version word 0x%04X\n", unsigned{version});
  EXPECT_EQ(version, LOWORD(GetVersion()));
  // The low byte is the major version and the high byte the minor: 3.10 is major 0x03 and minor
  // 0x0A, hence 0x0A03.
  EXPECT_NE(version, 0x0A03);

  ResourceState state;
  // Starts at the wrong answer, so the 0 expected below must have been written by the detection.
  state.IsWin31 = 1;
  DetectWindowsVersion(state, probe);
  EXPECT_EQ(state.IsWin31, 0);
  EXPECT_EQ(state.IsModernHost, 1);
}

TEST(HostProbe, DiscoveryGivesTheHostsMemorySizes) {
  HostProbe probe;
  ResourceState state;
  DiscoverMemorySizes(state, probe);
  const MEMORYSTATUSEX system = SystemMemory();
  const std::uint64_t physicalKB = system.ullTotalPhys >> 10;
  // ullTotalPageFile is the commit limit, which takes in physical memory, so the swap file is the
  // difference. The comparison first keeps the unsigned subtraction from wrapping. With 8 GB
  // physical and a 10 GB limit, 2 GB / 4096 gives 524,288 pages.
  const std::uint64_t swapPages =
      system.ullTotalPageFile > system.ullTotalPhys ? (system.ullTotalPageFile - system.ullTotalPhys) / 4096 : 0;
  std::printf("[ host ] physical %llu KB, base %u KB, extended %u KB, swap file %d KB\n",
              static_cast<unsigned long long>(physicalKB), state.BaseMemoryKB, state.ExtendedMemoryKB,
              state.SwapFileKB);

  EXPECT_FALSE(probe.ReadCmos().has_value());
  EXPECT_NE(probe.ReadWinFlags() & WF_ENHANCED, 0u);
  // All of physical memory in one figure: a machine of today has no 3.x hole below the first megabyte.
  EXPECT_EQ(state.BaseMemoryKB, 0u);
  EXPECT_EQ(state.ExtendedMemoryKB, physicalKB);
  // Pages of 4 KB turned back into KB: 524,288 pages are 2,097,152 KB. Going through whole pages
  // rounds down to a multiple of 4 KB, so a direct division by 1024 could differ here.
  EXPECT_EQ(state.SwapFileKB, static_cast<std::int32_t>(swapPages * 4));
  EXPECT_GE(state.SwapFileKB, 0);

  const MemoryTotals totals = ComputeMemoryTotals(state.BaseMemoryKB, state.ExtendedMemoryKB, state.SwapFileKB);
  EXPECT_EQ(totals.PhysicalMemoryKB, static_cast<std::int32_t>(physicalKB));
  EXPECT_GT(totals.TotalMemoryKB, 0);
  EXPECT_GE(totals.PhysicalPercent, 0);
  EXPECT_LE(totals.PhysicalPercent, 100);
}

TEST(HostProbe, FreeMemoryIsTheAvailableCommitWithinAFewPerCent) {
  HostProbe probe;
  const std::int32_t freeKB = ReadFreeMemoryKB(probe);
  const auto systemKB = static_cast<double>(SystemMemory().ullAvailPageFile >> 10);
  std::printf("[ host ] free %d KB, system reports %.0f KB\n", freeKB, systemKB);
  EXPECT_GT(freeKB, 0);
  // The two figures are read at different moments while other programs allocate and free, so an
  // exact match cannot be asked for. At 8,000,000 KB the tolerance is 400,000 KB.
  EXPECT_NEAR(freeKB, systemKB, systemKB * 0.05);
}

// Described memory figures where the commit still available and the free physical memory differ.
MEMORYSTATUSEX describedMemory{};
// Has the signature of GlobalMemoryStatusEx, so the probe can call it in that function's place. A
// plain function pointer carries no state, which is why the figures lie in a variable at namespace
// scope. It overwrites the whole structure, dwLength included, and reports success each time.
BOOL WINAPI DescribedMemoryStatus(LPMEMORYSTATUSEX status) {
  *status = describedMemory;
  return TRUE;
}

TEST(HostProbe, FreeMemoryIsTheCommitStillAvailableNotThePhysicalMemoryFree) {
  struct Case {
    const char* name;
    DWORDLONG availPhys;
    DWORDLONG availPageFile;
    std::int32_t freeKB;
  };
  // Bytes become KB by losing ten bits: 2 << 30 bytes are 2 << 20 = 2,097,152 KB. The last case, 3
  // << 40 bytes, is 3,221,225,472 KB, above the 2,147,483,647 an int32 holds, so the largest value
  // is expected and not a negative one. In each case the free physical memory would give another
  // result, so reading the wrong field fails.
  const Case cases[] = {
      {"commit below free physical memory (no page file, memory committed but not touched)", 6ull << 30, 2ull << 30,
       2 << 20},
      {"commit above free physical memory (a page file)", 1ull << 30, 5ull << 30, 5 << 20},
      {"beyond 2 TB held at the largest figure", 1ull << 30, 3ull << 40, std::numeric_limits<std::int32_t>::max()},
  };
  DescribedGuiObjects noObjects;
  // One probe serves all the cases, so the test also shows that each reading asks for the figures
  // anew. The object source is declared first and therefore outlives the probe.
  HostProbe probe(noObjects, &DescribedMemoryStatus);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    describedMemory = {};
    describedMemory.ullTotalPhys = 8ull << 30;
    describedMemory.ullAvailPhys = c.availPhys;
    describedMemory.ullTotalPageFile = 8ull << 30;
    describedMemory.ullAvailPageFile = c.availPageFile;
    EXPECT_EQ(ReadFreeMemoryKB(probe), c.freeKB);
  }
}

TEST(HostProbe, GuiHeapsAreInRangeOrNotMeasured) {
  HostProbe probe;
  // Asked of the platform directly, apart from the probe, so the same test holds on systems that
  // count and on those that do not.
  const bool measurable = PlatformCountsSessionObjects();
  const std::optional<HeapSpaces> gdi = ReadGdiHeap(probe);
  const std::optional<HeapSpaces> user = ReadUserHeap(probe);
  std::printf("[ host ] GDI %s, USER %s\n", gdi ? std::to_string(gdi->FreeBytes).c_str() : "not measured",
              user ? std::to_string(user->FreeBytes).c_str() : "not measured");

  EXPECT_EQ(gdi.has_value(), measurable);
  EXPECT_EQ(user.has_value(), measurable);
  // The limit is asked for after the readings above and must agree with them: a row without a
  // reading has no limit either.
  EXPECT_EQ(probe.LimitThatBites(ResourceKind::Gdi) != nullptr, measurable);
  EXPECT_EQ(probe.LimitThatBites(ResourceKind::User) != nullptr, measurable);
  for (const std::optional<HeapSpaces>& heap : {gdi, user}) {
    if (!heap) continue;
    EXPECT_LT(heap->FreeBytes, 65535);  // the test program itself holds GUI objects
    EXPECT_GT(heap->FreeBytes, 0);
  }
}

TEST(HostProbe, HasNoGlobalHeapAndNamesOnlyGdiAndUser) {
  HostProbe probe;
  EXPECT_NE(probe.FindModule("GDI"), 0);
  EXPECT_NE(probe.FindModule("USER"), 0);
  EXPECT_NE(probe.FindModule("GDI"), probe.FindModule("user"));
  EXPECT_EQ(probe.FindModule("KERNEL"), 0);
  // 0 is what FindModule gives for a module it does not know, and no heap figures come back for
  // it.
  EXPECT_FALSE(probe.ReadHeapSpaces(0).has_value());

  GLOBALINFO info;
  info.dwSize = kGlobalInfoSize;
  // A value the probe must overwrite: without it, a ReadGlobalInfo that did nothing could pass.
  info.wcItems = 99;
  probe.ReadGlobalInfo(info);
  EXPECT_EQ(info.wcItems, 0);
  GLOBALENTRY entry;
  entry.dwSize = kGlobalEntrySize;
  // The reverse check: this size must come through the three walking and reading calls below
  // unchanged, since there is no block to describe.
  entry.dwBlockSize = 1234;
  EXPECT_FALSE(probe.FirstGlobalBlock(entry));
  EXPECT_FALSE(probe.NextGlobalBlock(entry));
  EXPECT_FALSE(probe.LockBlock(0x0046).has_value());
  probe.ReadBlockEntry(0x0046, entry);
  EXPECT_EQ(entry.dwBlockSize, 1234u);

  // So the heap search, were the host to report 3.10, finds nothing and says so.
  ResourceState state;
  state.IsWin31 = 1;
  RecordingView view;
  FindUserHeaps(state, probe, entry, view);
  EXPECT_EQ(state.HeapsFound, 0);
  EXPECT_EQ(view.messages, std::vector<std::string>{"Could not find Win 3.1 Heaps!"});
}

// --- GDI and USER from a described session ------------------------------------------------------------------------

DescribedGuiObjects Session(GuiCountStatus status, GuiObjectCounts counts, std::vector<DescribedProcess> processes,
                            GuiObjectQuotas quotas = {}) {
  // Sets only what the session call, the pass and the quotas answer; the call counters and
  // passStatus keep their defaults. A case that needs another pass status sets it on the result.
  DescribedGuiObjects session;
  session.sessionStatus = status;
  session.session = counts;
  session.processes = std::move(processes);
  session.quotas = quotas;
  return session;
}

struct Expected {
  std::optional<HeapSpaces> spaces;  // nothing: not measured
  const char* tooltip;               // the limit the reading was taken against, described
};

// One described session with the readings and limits expected from it, and how often the probe may
// ask the source for them. The call counts matter as much as the values: they pin down what is
// cached and what is read again.
struct GuiCase {
  const char* name;
  DescribedGuiObjects given;
  Expected gdi;
  Expected user;
  // Asked over three samples of both rows.
  int sessionCalls;
  int passes;
  int quotaReads;
  // Each process holding objects is named once, when it is first tracked.
  std::vector<std::uint32_t> namesRead;
};

struct GuiCaseName {
  // The name becomes part of the test's name, where GoogleTest allows only letters, digits and
  // underscores, so the cases are named without spaces.
  std::string operator()(const ::testing::TestParamInfo<GuiCase>& param) const { return param.param.name; }
};

std::string Described(const GuiLimitReport* report, GuiObjectKind kind) {
  // A missing report becomes an empty text, which is what the cases that measure nothing expect as
  // their tooltip.
  if (!report) return "";
  char text[128];
  DescribeGuiLimit(*report, kind, text);
  return text;
}

class HostProbeGuiObjects : public ::testing::TestWithParam<GuiCase> {};

TEST_P(HostProbeGuiObjects, ReadAgainstTheLimitThatBitesWithOnePassPerSample) {
  const GuiCase& c = GetParam();
  // A copy, because the parameter is const and the source counts the calls made to it. The probe
  // works on this very object, so the counters can be read from it after the samples.
  DescribedGuiObjects source = c.given;
  HostProbe probe(source);

  // GDI is read before USER in each sample, and both share one pass: six readings make three
  // passes. Asking for the limit must not start a pass either, or the counts after the loop would
  // be higher.
  for (int sample = 0; sample < 3; ++sample) {
    SCOPED_TRACE(sample);
    EXPECT_EQ(ReadGdiHeap(probe), c.gdi.spaces);
    EXPECT_EQ(ReadUserHeap(probe), c.user.spaces);
    EXPECT_EQ(Described(probe.LimitThatBites(ResourceKind::Gdi), GuiObjectKind::Gdi), c.gdi.tooltip);
    EXPECT_EQ(Described(probe.LimitThatBites(ResourceKind::User), GuiObjectKind::User), c.user.tooltip);
  }
  EXPECT_EQ(probe.LimitThatBites(ResourceKind::Memory), nullptr);
  EXPECT_EQ(source.sessionCalls, c.sessionCalls);
  EXPECT_EQ(source.passes, c.passes);
  EXPECT_EQ(source.quotaReads, c.quotaReads);
  EXPECT_EQ(source.namesRead, c.namesRead);
}

const DescribedProcess kExplorer{1234, "explorer.exe", 9500, 7};
// The same process id as kExplorer, with only the USER count raised from 7 to 700, which makes it
// the tightest for both kinds under a quota of 750.
const DescribedProcess kBusyExplorer{1234, "explorer.exe", 9500, 700};
const DescribedProcess kIdle{88, "idle.exe", 40, 30};

// The limit shown is the one used up by the larger share, not the one with the fewest objects
// left. In the second case explorer.exe has 9,993 USER objects left and the session 64,736, yet
// the session is shown: 800 of 65,536 is about 1.2%, 7 of 10,000 is 0.07%. The second HeapSpaces
// figure is the process quota, or 0 for the session. hidden.exe is not counted, so its 9,900
// objects neither win nor get it named. A refused session is not asked again, while passes go on.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostProbeGuiObjects,
    ::testing::Values(
        GuiCase{"SessionTighter",
                Session(GuiCountStatus::Counted, {60000, 1200}, {kIdle}),
                {HeapSpaces{5536, 0}, "Session: 60,000 of 65,536 GDI objects"},
                {HeapSpaces{64336, 0}, "Session: 1,200 of 65,536 USER objects"},
                3, 3, 1, {88}},
        GuiCase{"ProcessTighterEveryProcessNamedOnce",
                Session(GuiCountStatus::Counted, {12000, 800}, {kIdle, kExplorer, {1240, "hidden.exe", 9900, 9900,
                                                                                    false}}),
                {HeapSpaces{500, 10000}, "explorer.exe: 9,500 of 10,000 GDI objects"},
                {HeapSpaces{64736, 0}, "Session: 800 of 65,536 USER objects"},
                3, 3, 1, {88, 1234}},
        GuiCase{"SameProcessTighterForBothIsNamedOnce",
                Session(GuiCountStatus::Counted, {12000, 9000}, {kBusyExplorer}, {20000, 750}),
                {HeapSpaces{10500, 20000}, "explorer.exe: 9,500 of 20,000 GDI objects"},
                {HeapSpaces{50, 750}, "explorer.exe: 700 of 750 USER objects"},
                3, 3, 1, {1234}},
        GuiCase{"SessionRefusedSumOfProcesses",
                Session(GuiCountStatus::Refused, {}, {kIdle, {7, "a.exe", 5, 5}}),
                {HeapSpaces{9960, 10000}, "idle.exe: 40 of 10,000 GDI objects"},
                {HeapSpaces{9970, 10000}, "idle.exe: 30 of 10,000 USER objects"},
                1, 3, 1, {88, 7}},
        GuiCase{"NotImplementedFoundOnceAtTheSession",
                Session(GuiCountStatus::NotImplemented, {}, {kExplorer}),
                {std::nullopt, ""}, {std::nullopt, ""}, 1, 0, 0, {}},
        GuiCase{"NotImplementedFoundOnceInThePass",
                [] {
                  DescribedGuiObjects given = Session(GuiCountStatus::Refused, {}, {kExplorer});
                  // Here the session only refuses, so the probe goes on to a pass and learns there
                  // that counting is not implemented. That one pass must be the last, and the
                  // quotas are never read.
                  given.passStatus = GuiCountStatus::NotImplemented;
                  return given;
                }(),
                {std::nullopt, ""}, {std::nullopt, ""}, 1, 1, 0, {}}),
    GuiCaseName());

// A reading of a row the latest pass has already served takes a new pass.
TEST(HostProbe, AGdiReadingAfterAGdiReadingTakesANewPass) {
  DescribedGuiObjects source = Session(GuiCountStatus::Counted, {100, 100}, {});
  HostProbe probe(source);
  ReadGdiHeap(probe);
  // Changed after the first pass, so the next reading shows whether it used old counts or took new
  // ones.
  source.session.Gdi = 65000;
  // 65,536 - 65,000 = 536. With no processes described, the session is the only limit there is.
  EXPECT_EQ(ReadGdiHeap(probe), (HeapSpaces{536, 0}));
  EXPECT_EQ(source.passes, 2);
  // USER has not yet been read from the second pass, so that pass serves it: 65,536 - 100 =
  // 65,436, and the number of passes stays at 2.
  EXPECT_EQ(ReadUserHeap(probe), (HeapSpaces{65436, 0}));
  EXPECT_EQ(source.passes, 2);
}

// --- The running session's own source ---------------------------------------------------------------------------

// Sets or, with nothing, removes one quota value under the system's key; false when the test may not.
bool SetQuotaValue(const wchar_t* name, std::optional<DWORD> value) {
  constexpr wchar_t kKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Windows";
  if (!value) {
    const LSTATUS status = RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kKey, name);
    // A value that was not there is already in the state asked for, so that counts as success.
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
  }
  return RegSetKeyValueW(HKEY_LOCAL_MACHINE, kKey, name, REG_DWORD, &*value, sizeof(DWORD)) == ERROR_SUCCESS;
}

TEST(Win32GuiObjectSource, ReadsTheQuotasFromTheRegistryAndNothingWhereUnset) {
  Win32GuiObjectSource source;
  // ASSERT ends the test here when the key cannot be written, since the readings below would then
  // say nothing about the source.
  ASSERT_TRUE(SetQuotaValue(L"GDIProcessHandleQuota", 12000));
  ASSERT_TRUE(SetQuotaValue(L"USERProcessHandleQuota", std::nullopt));
  const GuiObjectQuotas quotas = source.ReadQuotas();
  // Removed before the results are checked, and with EXPECT, so that a failure here does not keep
  // the checks below from running.
  EXPECT_TRUE(SetQuotaValue(L"GDIProcessHandleQuota", std::nullopt));
  EXPECT_EQ(quotas.Gdi, 12000u);
  EXPECT_FALSE(quotas.User.has_value());
}

TEST(Win32GuiObjectSource, NamesAProcessByItsImageFileOnly) {
  Win32GuiObjectSource source;
  std::array<char, kImageNameSize> name{};
  source.ReadImageName(GetCurrentProcessId(), name);
  EXPECT_STREQ(name.data(), "win_tests.exe");

  // Filled with other characters, so the empty string expected below shows that the source wrote a
  // terminator and did not leave the buffer alone.
  name.fill('x');
  source.ReadImageName(0xFFFFFFF0u, name);  // no such process
  EXPECT_STREQ(name.data(), "");

  // Room for five characters and the terminator: "win_tests.exe" is cut to "win_t" and still ends
  // properly.
  std::array<char, 6> shortRoom{};
  source.ReadImageName(GetCurrentProcessId(), shortRoom);
  EXPECT_STREQ(shortRoom.data(), "win_t");
}

TEST(Win32GuiObjectSource, SaysNotImplementedExactlyWhereThePlatformCannotCount) {
  Win32GuiObjectSource source;
  const bool measurable = PlatformCountsSessionObjects();
  // Compares two conditions, so it fails both when the status is wrongly given and when it is
  // wrongly missing. A Refused session still passes on a platform that can count.
  EXPECT_EQ(source.CountSession().Status == GuiCountStatus::NotImplemented, !measurable);
  const ProcessPass pass = source.CountProcesses();
  EXPECT_EQ(pass.Status == GuiCountStatus::NotImplemented, !measurable);
  if (!measurable) return;
  const auto own = std::find_if(pass.Processes.begin(), pass.Processes.end(),
                                [](const ProcessGuiObjects& p) { return p.ProcessId == GetCurrentProcessId(); });
  // Must be an ASSERT: the iterator is dereferenced next.
  ASSERT_NE(own, pass.Processes.end());
  EXPECT_TRUE(own->Counted);
  EXPECT_GT(own->UserObjects, 0u);  // the test program holds windows
}

// --- One sample through the cycle ------------------------------------------------------------------------------

TEST(HostProbe, TakesASampleThroughTheCycle) {
  HostProbe probe;
  ResourceState state;
  MonitorSettings settings;
  settings.TestSeconds = 1;
  settings.GdiHeapAlarm = 100;
  settings.UserHeapAlarm = 100;
  settings.MenuHeapAlarm = 100;
  settings.StringHeapAlarm = 100;
  ResourceHistory history;
  GLOBALENTRY entry;
  RecordingView view;
  // No history window is open, so the sample goes only to the history and the main view.
  HistoryRepaintSink* openHistoryWindow = nullptr;
  // The cycle works on these objects themselves, not on copies: the checks below read state,
  // history and view directly after it has run.
  const SamplingCycle cycle{state, settings, history, probe, view, entry, openHistoryWindow};
  DetectWindowsVersion(state, probe);
  // Makes a sample due at once. This flag and DiscoveryPending are both expected to be cleared by
  // the one idle action.
  state.ForceSample = 1;
  state.LogoFrame = 1;
  state.DiscoveryPending = 1;

  // The ticks before and after enclose the sample's own tick, which can be checked this way
  // without knowing its exact value.
  const DWORD before = GetTickCount();
  IdleAction(cycle);
  const DWORD after = GetTickCount();

  EXPECT_EQ(state.DiscoveryPending, 0);
  EXPECT_EQ(state.ForceSample, 0);
  EXPECT_GE(state.LastSampleTick, before);
  EXPECT_LE(state.LastSampleTick, after);
  EXPECT_EQ(history.WriteIndex, 1);
  EXPECT_TRUE(view.messages.empty());

  // The expected repaints are built from the rows the state says were measured, in the order of
  // kAllResourceKinds. Where GUI objects cannot be counted, their rows must cause neither a
  // repaint nor a read-out.
  std::vector<Rect16> bars;
  for (ResourceKind kind : kAllResourceKinds) {
    if (RowIsMeasured(kind, state)) bars.push_back(BarRect(kind));
  }
  EXPECT_EQ(view.repaints, bars);
  // An ASSERT, because the first read-out is indexed below.
  ASSERT_EQ(view.readouts.size(), bars.size());
  EXPECT_EQ(view.readouts[0].kind, ResourceKind::Memory);
  EXPECT_EQ(view.readouts[0].amount, state.FreeMemoryKB);
  std::printf("[ host ] sample: memory %d%% used (%d KB free of %d KB, physical %d%%), GDI %s, USER %s\n",
              state.MemoryPercent, state.FreeMemoryKB, state.TotalMemoryKB, state.PhysicalPercent,
              state.GdiMeasured ? std::to_string(state.GdiPercent).c_str() : "not measured",
              state.UserMeasured ? std::to_string(state.UserPercent).c_str() : "not measured");

  // Includes the GDI and USER figures even when those rows were not measured: they too must stay
  // in range.
  for (const std::int32_t amount : {state.FreeMemoryKB, state.TotalMemoryKB, state.GdiFreeBytes,
                                    state.UserFreeBytes, state.PhysicalMemoryKB, state.SwapFileKB}) {
    EXPECT_GE(amount, 0);
  }
  for (const std::int16_t percent : {state.MemoryPercent, state.PhysicalPercent, state.GdiPercent,
                                     state.UserPercent}) {
    EXPECT_GE(percent, 0);
    EXPECT_LE(percent, 100);
  }

  // At once again: nothing is due, and the wait reaches to the next second's sample.
  IdleAction(cycle);
  EXPECT_EQ(history.WriteIndex, 1);
  const std::uint32_t wait = MillisecondsUntilNextDue(cycle);
  // With TestSeconds at 1 the next sample is at most about 1000 ms away, and the bound leaves one
  // more. A wait of 0 would mean that something is still due right after the sample.
  EXPECT_GT(wait, 0u);
  EXPECT_LE(wait, 1001u);
}

}  // namespace
}  // namespace galemetr
