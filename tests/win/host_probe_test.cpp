// Tests of the host probe on the running system: version, memory figures, GUI object counts, the empty heap
// list, and one sample through the real cycle.
#include "sampling/host_probe_win.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sampling/probe_procedures.h"
#include "sampling/resource_metrics.h"
#include "sampling/sampling_cycle.h"

namespace galemetr {
namespace {

MEMORYSTATUSEX SystemMemory() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  EXPECT_TRUE(GlobalMemoryStatusEx(&status));
  return status;
}

class RecordingView final : public MonitorView {
 public:
  void RepaintRect(const Rect16& area) override { repaints.push_back(area); }
  void SetReadout(ResourceKind kind, std::int32_t amount) override { readouts.push_back({kind, amount}); }
  void Beep() override {}
  bool IsMinimised() override { return false; }
  void Raise() override { ++raises; }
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
  SetLastError(ERROR_SUCCESS);
  const DWORD objects = GetGuiResources(GR_GLOBAL, GR_GDIOBJECTS);
  return objects != 0 || GetLastError() != ERROR_CALL_NOT_IMPLEMENTED;
}

TEST(HostProbe, ReportsAVersionOtherThan310SoTheProgramTakesThe30Path) {
  HostProbe probe;
  const std::uint16_t version = probe.ReadVersion();
  std::printf("[ host ] version word 0x%04X\n", unsigned{version});
  EXPECT_EQ(version, LOWORD(GetVersion()));
  EXPECT_NE(version, 0x0A03);

  ResourceState state;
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
  const std::uint64_t swapPages =
      system.ullTotalPageFile > system.ullTotalPhys ? (system.ullTotalPageFile - system.ullTotalPhys) / 4096 : 0;
  std::printf("[ host ] physical %llu KB, base %u KB, extended %u KB, swap file %d KB\n",
              static_cast<unsigned long long>(physicalKB), state.BaseMemoryKB, state.ExtendedMemoryKB,
              state.SwapFileKB);

  EXPECT_FALSE(probe.ReadCmos().has_value());
  EXPECT_NE(probe.ReadWinFlags() & WF_ENHANCED, 0u);
  EXPECT_EQ(state.BaseMemoryKB, 640u);
  EXPECT_EQ(state.ExtendedMemoryKB, physicalKB - 1024);
  EXPECT_EQ(state.SwapFileKB, static_cast<std::int32_t>(swapPages * 4));
  EXPECT_GE(state.SwapFileKB, 0);

  const MemoryTotals totals = ComputeMemoryTotals(state.BaseMemoryKB, state.ExtendedMemoryKB, state.SwapFileKB);
  EXPECT_EQ(totals.PhysicalMemoryKB, static_cast<std::int32_t>(physicalKB - 384));  // the hole below 1 MB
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
  EXPECT_NEAR(freeKB, systemKB, systemKB * 0.05);
}

TEST(HostProbe, GuiHeapsAreInRangeOrNotMeasured) {
  HostProbe probe;
  const bool measurable = PlatformCountsSessionObjects();
  const std::optional<HeapSpaces> gdi = ReadGdiHeap(probe);
  const std::optional<HeapSpaces> user = ReadUserHeap(probe);
  std::printf("[ host ] GDI %s, USER %s\n", gdi ? std::to_string(gdi->FreeBytes).c_str() : "not measured",
              user ? std::to_string(user->FreeBytes).c_str() : "not measured");

  EXPECT_EQ(gdi.has_value(), measurable);
  EXPECT_EQ(user.has_value(), measurable);
  for (const std::optional<HeapSpaces>& heap : {gdi, user}) {
    if (!heap) continue;
    EXPECT_EQ(heap->Size, 0);  // measured against the whole 65536-entry table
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
  EXPECT_FALSE(probe.ReadHeapSpaces(0).has_value());

  GLOBALINFO info;
  info.dwSize = kGlobalInfoSize;
  info.wcItems = 99;
  probe.ReadGlobalInfo(info);
  EXPECT_EQ(info.wcItems, 0);
  GLOBALENTRY entry;
  entry.dwSize = kGlobalEntrySize;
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

// --- The count's sources, with a counter the test controls -------------------------------------------------------

struct CounterScript {
  DWORD sessionObjects = 0;
  DWORD sessionError = ERROR_SUCCESS;  // the error of a failed session count
  DWORD ownObjects = 0;                // this process's count; other processes report 0
  int sessionCalls = 0;
  int processCalls = 0;
};
CounterScript script;

CounterScript Script(DWORD sessionObjects, DWORD sessionError, DWORD ownObjects) {
  CounterScript given;
  given.sessionObjects = sessionObjects;
  given.sessionError = sessionError;
  given.ownObjects = ownObjects;
  return given;
}

DWORD WINAPI ScriptedCounter(HANDLE process, DWORD) {
  if (process == GR_GLOBAL) {
    ++script.sessionCalls;
    SetLastError(script.sessionError);
    return script.sessionError == ERROR_SUCCESS ? script.sessionObjects : 0;
  }
  ++script.processCalls;
  return GetProcessId(process) == GetCurrentProcessId() ? script.ownObjects : 0;
}

struct SourceCase {
  const char* name;
  CounterScript given;
  std::optional<std::uint16_t> freeEntries;
  int sessionCalls;  // over three samples of both heaps
  bool countsProcesses;
};

struct SourceCaseName {
  std::string operator()(const ::testing::TestParamInfo<SourceCase>& param) const { return param.param.name; }
};

class HostProbeCounts : public ::testing::TestWithParam<SourceCase> {};

TEST_P(HostProbeCounts, ComeFromTheSessionWhereOfferedElseFromEachProcess) {
  const SourceCase& c = GetParam();
  script = c.given;
  HostProbe probe(&ScriptedCounter);

  for (int sample = 0; sample < 3; ++sample) {
    SCOPED_TRACE(sample);
    for (const std::optional<HeapSpaces>& heap : {ReadGdiHeap(probe), ReadUserHeap(probe)}) {
      ASSERT_EQ(heap.has_value(), c.freeEntries.has_value());
      if (!heap) continue;
      EXPECT_EQ(heap->FreeBytes, *c.freeEntries);
      EXPECT_EQ(heap->Size, 0);
    }
  }
  EXPECT_EQ(script.sessionCalls, c.sessionCalls);
  EXPECT_EQ(script.processCalls > 0, c.countsProcesses);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostProbeCounts,
    ::testing::Values(
        SourceCase{"Session", Script(1200, ERROR_SUCCESS, 0), 64336, 6, false},
        SourceCase{"SessionNothingInUse", Script(0, ERROR_SUCCESS, 0), 65535, 6, false},
        SourceCase{"SessionFullTable", Script(70000, ERROR_SUCCESS, 0), 0, 6, false},
        SourceCase{"NotImplemented", Script(0, ERROR_CALL_NOT_IMPLEMENTED, 0), std::nullopt, 1, false},
        SourceCase{"SessionRefusedSumOfProcesses", Script(0, ERROR_INVALID_HANDLE, 5), 65531, 1, true}),
    SourceCaseName());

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
  HistoryRepaintSink* openHistoryWindow = nullptr;
  const SamplingCycle cycle{state, settings, history, probe, view, entry, openHistoryWindow};
  DetectWindowsVersion(state, probe);
  state.ForceSample = 1;
  state.LogoFrame = 1;
  state.DiscoveryPending = 1;

  const DWORD before = GetTickCount();
  IdleAction(cycle);
  const DWORD after = GetTickCount();

  EXPECT_EQ(state.DiscoveryPending, 0);
  EXPECT_EQ(state.ForceSample, 0);
  EXPECT_GE(state.LastSampleTick, before);
  EXPECT_LE(state.LastSampleTick, after);
  EXPECT_EQ(history.WriteIndex, 1);
  EXPECT_TRUE(view.messages.empty());

  std::vector<Rect16> bars;
  for (ResourceKind kind : kAllResourceKinds) {
    if (RowIsMeasured(kind, state)) bars.push_back(BarRect(kind));
  }
  EXPECT_EQ(view.repaints, bars);
  ASSERT_EQ(view.readouts.size(), bars.size());
  EXPECT_EQ(view.readouts[0].kind, ResourceKind::Memory);
  EXPECT_EQ(view.readouts[0].amount, state.FreeMemoryKB);
  std::printf("[ host ] sample: memory %d%% used (%d KB free of %d KB, physical %d%%), GDI %s, USER %s\n",
              state.MemoryPercent, state.FreeMemoryKB, state.TotalMemoryKB, state.PhysicalPercent,
              state.GdiMeasured ? std::to_string(state.GdiPercent).c_str() : "not measured",
              state.UserMeasured ? std::to_string(state.UserPercent).c_str() : "not measured");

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
  EXPECT_GT(wait, 0u);
  EXPECT_LE(wait, 1001u);
}

}  // namespace
}  // namespace galemetr
