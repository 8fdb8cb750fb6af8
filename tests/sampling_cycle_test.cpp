// Tests of the sampling cycle: discovery, the schedule across the tick count's wrap, one sample's figures and
// the order of its window calls, alarm and icon, the 3.0 raise and the wait until the next due moment.
#include "sampling/sampling_cycle.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "allocation_counter.h"
#include "sampling/fake_probe.h"
#include "sampling/probe_procedures.h"

namespace galemetr {
namespace {

using Events = std::vector<std::string>;

constexpr std::uint32_t kNearWrap = 0xFFFFFFFFu;  // the last tick before the count wraps to 0
// Gives the tick from which the count reaches 0 after `ms` milliseconds: BeforeWrap(10) is
// 0xFFFFFFF6, and adding 10 wraps to 0.
constexpr std::uint32_t BeforeWrap(std::uint32_t ms) { return kNearWrap - ms + 1; }

constexpr Handle16 kUserSegment = 0x0477;
constexpr Handle16 kMenuBlock = 0x0506;
constexpr Handle16 kStringBlock = 0x050E;

// Indexes the names by the enumerator's value, so their order must follow ResourceKind. The names
// become part of the logged events, for example "SetReadout(Gdi,30000)".
const char* KindName(ResourceKind kind) {
  constexpr const char* kNames[kResourceKindCount] = {"Memory", "Gdi", "User", "Menu", "String"};
  return kNames[static_cast<int>(kind)];
}

// Fixes the text form of a rectangle as left, top, right, bottom without spaces. The expected
// events are compared as whole strings, so a change here must be made in them as well.
std::string RectText(std::string_view call, const Rect16& area) {
  return std::string(call) + "(" + std::to_string(area.left) + "," + std::to_string(area.top) + "," +
         std::to_string(area.right) + "," + std::to_string(area.bottom) + ")";
}

// Keeps the order of the matching events. The match is on the start of the text, so "RepaintRect"
// finds the bars and the icon alike, including the icon's LogoFrame suffix.
Events Only(const Events& events, std::string_view prefix) {
  Events found;
  for (const std::string& event : events) {
    if (event.starts_with(prefix)) found.push_back(event);
  }
  return found;
}

std::size_t Count(const Events& events, std::string_view prefix) { return Only(events, prefix).size(); }

// A failing case shows as its name rather than as its bytes.
template <typename Case>
  requires requires(const Case& c) { std::string_view(c.name); }
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// Names each case of a table by its `name`.
struct CaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& param) const {
    // GoogleTest builds the test's name from this string and accepts just letters, digits and
    // underscores, without duplicates in a table. That is why the parameter tables use joined
    // words where the plain tables use sentences.
    return param.param.name;
  }
};

// Forwards to the fake probe; its tick count moves on by `step` after every reading, so that a test sees which
// reading was stored, and each reading shows in the events beside the window's calls.
class SteppingClock final : public SystemProbe {
 public:
  SteppingClock(FakeProbe& fake, Events& events) : fake_(fake), events_(events) {}
  // With the default of 0 repeated readings return the same tick; a test that must tell the
  // readings apart sets another value.
  std::uint32_t step = 0;
  std::uint32_t tickStep = 1;  // how far the described machine's tick moves at once

  // The readings from here on pass straight to the fake and add nothing to the shared events; the
  // tick count is the one that is logged there.
  std::uint16_t ReadVersion() override { return fake_.ReadVersion(); }
  std::optional<CmosBytes> ReadCmos() override { return fake_.ReadCmos(); }
  PlatformMemorySizes ReadPlatformMemorySizes() override { return fake_.ReadPlatformMemorySizes(); }
  std::uint32_t ReadWinFlags() override { return fake_.ReadWinFlags(); }
  void ReadMemManInfo(MEMMANINFO& info) override { fake_.ReadMemManInfo(info); }
  void ReadSystemHeapInfo(SYSHEAPINFO& info) override { fake_.ReadSystemHeapInfo(info); }
  Handle16 FindModule(std::string_view name) override { return fake_.FindModule(name); }
  void ReadGlobalInfo(GLOBALINFO& info) override { fake_.ReadGlobalInfo(info); }
  bool FirstGlobalBlock(GLOBALENTRY& entry) override { return fake_.FirstGlobalBlock(entry); }
  bool NextGlobalBlock(GLOBALENTRY& entry) override { return fake_.NextGlobalBlock(entry); }
  std::optional<std::span<const std::uint8_t>> LockBlock(Handle16 block) override { return fake_.LockBlock(block); }
  void UnlockBlock(Handle16 block) override { fake_.UnlockBlock(block); }
  std::uint64_t ReadFreeSpace() override { return fake_.ReadFreeSpace(); }
  std::optional<HeapSpaces> ReadHeapSpaces(Handle16 module) override { return fake_.ReadHeapSpaces(module); }
  void ReadBlockEntry(Handle16 block, GLOBALENTRY& entry) override { fake_.ReadBlockEntry(block, entry); }
  std::uint32_t ReadTickCount() override {
    const std::uint32_t now = fake_.ReadTickCount();
    // Moves the fake's clock after the value was taken, so the caller gets the old tick and the
    // next reading sees the new one. With a step of 7 from tick 0 the readings are 0, 7, 14 and
    // 21. The unsigned sum wraps as the tick count does.
    fake_.SetTickCount(now + step);
    events_.push_back("ReadTickCount");
    return now;
  }
  std::uint32_t TickStepMs() override { return tickStep; }

 private:
  FakeProbe& fake_;
  Events& events_;
};

// Logs every call in order; the icon's repaint also shows the LogoFrame the paint will find.
class RecordingView final : public MonitorView {
 public:
  // Holds a reference to the live state, so an event shows the values at the moment of the call
  // rather than at the end of the sample.
  RecordingView(Events& events, const ResourceState& state) : events_(events), state_(state) {}
  bool minimised = false;

  void RepaintRect(const Rect16& area) override {
    std::string event = RectText("RepaintRect", area);
    // The icon's area is recognised by its rectangle. Adding LogoFrame shows whether the pose was
    // advanced before the repaint was asked for.
    if (area == IconStatusRect) event += " LogoFrame=" + std::to_string(state_.LogoFrame);
    events_.push_back(std::move(event));
  }
  void SetReadout(ResourceKind kind, std::int32_t amount) override {
    events_.push_back(std::string("SetReadout(") + KindName(kind) + "," + std::to_string(amount) + ")");
  }
  void Beep() override { events_.push_back("Beep"); }
  bool IsMinimised() override {
    // The question is logged as well as the actions, so a test can see where it is asked and that
    // an idle call does not ask it.
    events_.push_back("IsMinimised");
    return minimised;
  }
  void Raise() override { events_.push_back("Raise"); }
  void ShowErrorMessage(std::string_view text, MessageIcon) override {
    events_.push_back("ShowErrorMessage(" + std::string(text) + ")");
  }
  void SampleTaken(SystemProbe&) override {
    // The alarm flag in the text shows whether the alarm was evaluated before this notification.
    events_.push_back("SampleTaken AlarmActive=" + std::to_string(state_.AlarmActive));
  }

 private:
  Events& events_;
  const ResourceState& state_;
};

class RecordingHistoryWindow final : public HistoryRepaintSink {
 public:
  explicit RecordingHistoryWindow(Events& events) : events_(events) {}
  // Writes to the same list as the view and the clock, so the strip's place among their calls can
  // be checked.
  void RepaintHistoryStrip(const Rect16& area) override { events_.push_back(RectText("HistoryStrip", area)); }

 private:
  Events& events_;
};

// Builds a block owned by the fake USER module and marked as having a heap. Its 128 zero bytes
// leave room for a caller to write the text a search should find.
FakeBlock UserBlock(Handle16 handle, std::uint32_t size) {
  FakeBlock block;
  block.hBlock = handle;
  block.dwBlockSize = size;
  block.wHeapPresent = 1;
  block.hOwner = kFakeUserModule;
  // Fewer bytes than the block's size: the scan stops at their end.
  block.bytes.assign(128, 0);
  return block;
}

// The three machines differ in what the discovery can find: both heaps, a failed heap search, or a
// version on which there is no such search.
enum class Machine { Win31WithHeaps, Win31WithoutHeaps, Win30 };

// 16000 KB of physical memory. On Windows 3.1 a swap file of 8192 KB, a menu heap block of 20000 bytes
// (45536 remaining, 31 %) and a string heap block of 1000 bytes (64536 remaining, 2 %); Windows 3.0 runs in
// standard mode, without a swap file. Free: 8000 KB (67 % used of 24192 KB, 50 % of 16000 KB), GDI 30000 of
// 65536 bytes (55 %), USER 10000 of 40000 (75 %).
FakeMachine MakeMachine(Machine kind) {
  FakeMachine machine;
  // Writes through the optional without a check, so a default FakeMachine must come with CMOS
  // bytes.
  SetCmosMemorySizes(*machine.cmos, 640, 15360);
  FakeStep step;
  step.freeBytes = 8000u << 10;
  // The heap size 0 stands for 65536 bytes, as in the heap percentage itself.
  step.gdi = HeapSpaces{30000, 0};
  step.user = HeapSpaces{10000, 40000};
  // A single step serves any number of samples, so tests that sample repeatedly see unchanged
  // figures.
  machine.timeline = {step};
  if (kind == Machine::Win30) {
    // The low byte of the version is the major number and the high byte the minor one: 0x0003 is
    // 3.0, and 0x0A03 below is 3.10.
    machine.version = 0x0003;
    return machine;
  }
  machine.version = 0x0A03;
  machine.winFlags = WF_ENHANCED;
  // 2048 pages of 4 KB make the 8192 KB swap file. Together with 16000 KB of physical memory the
  // total is 24192 KB.
  machine.swapFilePages = 2048;
  machine.pageSize = 4096;
  machine.userSegment = kUserSegment;
  machine.globalHeap.push_back(UserBlock(0x0016, 64));              // the head, never examined
  // The block is listed as 0x0476 while the segment is 0x0477; the two values differ in the lowest
  // bit alone.
  machine.globalHeap.push_back(UserBlock(kUserSegment - 1, 4000));  // USER's default data segment
  // Leaving out the menu block is the whole difference between the two 3.1 machines. The string
  // block stays, yet the search then counts as failed and neither heap is measured.
  if (kind == Machine::Win31WithHeaps) machine.globalHeap.push_back(UserBlock(kMenuBlock, 20000));
  FakeBlock strings = UserBlock(kStringBlock, 1000);
  // The four characters go to offset 100, inside the block's 128 bytes, and the zeros already
  // there follow them.
  std::memcpy(strings.bytes.data() + 100, "Mi&n", 4);
  machine.globalHeap.push_back(std::move(strings));
  return machine;
}

class SamplingCycleTest : public ::testing::Test {
 protected:
  // With these thresholds a percentage of up to 100 raises no alarm, since the comparison is
  // strict. A test that wants the alarm lowers one of them.
  SamplingCycleTest() {
    settings.TestSeconds = 2;
    settings.GdiHeapAlarm = 100;
    settings.UserHeapAlarm = 100;
    settings.MenuHeapAlarm = 100;
    settings.StringHeapAlarm = 100;
    settings.AlarmEnabled = 1;
    settings.WaveLogo = 1;
  }

  // The state the start-up leaves for the first idle call at `tick`.
  void Start(FakeMachine machine, std::uint32_t tick) {
    // Assigns into the existing object instead of making another, because the clock holds a
    // reference to it. The state is likewise reset in place, since the view and the cycle refer to
    // it.
    fake = FakeProbe(std::move(machine));
    fake.SetTickCount(tick);
    state = ResourceState{};
    // The detection must follow both assignments: it reads the new machine, and a later reset of
    // the state would wipe its result.
    DetectWindowsVersion(state, fake);
    state.ForceSample = 1;
    state.LogoFrame = 1;
    state.DiscoveryPending = 1;
    // Puts the last raise 2000 ms back, so a floating window on the 3.0 path is raised at the
    // first call. At tick 0 the subtraction wraps to 0xFFFFF830, and the elapsed time is still
    // 2000.
    state.LastRaiseTick = tick - 2000;
    // Empties the history so that a test can start several machines in turn. The events are not
    // cleared here; a caller that needs an empty log clears it.
    history.Clear();
  }
  void Start(Machine kind, std::uint32_t tick = 10000) { Start(MakeMachine(kind), tick); }

  // One cycle for the whole test, as the program keeps one: it remembers the bars it asked for.
  const SamplingCycle& Cycle() { return cycle; }

  // Sets the clock outright, discarding whatever the stepping of earlier readings left, and then
  // runs a single idle call.
  void CallAt(std::uint32_t tick) {
    fake.SetTickCount(tick);
    IdleAction(Cycle());
  }

  // Runs the first call (discovery and the first sample) and forgets what it logged.
  void StartSampling(Machine kind, std::uint32_t tick = 10000) {
    // Afterwards the history holds one sample and no discovery is pending. A test that changes the
    // state's schedule does so after this call, because Start resets the whole state.
    Start(kind, tick);
    CallAt(tick);
    events.clear();
  }

  // The order of these members matters: they are constructed from top to bottom, and the clock,
  // the view, the history window and the cycle take references to members above them.
  Events events;
  FakeProbe fake;
  SteppingClock clock{fake, events};
  ResourceState state;
  MonitorSettings settings;
  ResourceHistory history;
  GLOBALENTRY entry;
  RecordingView view{events, state};
  RecordingHistoryWindow historyWindow{events};
  // Null means that the history window is closed. The cycle follows this variable itself, so a
  // test can open the window after the cycle was built.
  HistoryRepaintSink* openHistoryWindow = nullptr;
  SamplingCycle cycle{state, settings, history, clock, view, entry, openHistoryWindow};
};

// --- The first call -------------------------------------------------------------------------------------------

struct FirstCallCase {
  const char* name;
  Machine machine;
  std::uint32_t tick;
  std::int16_t testSeconds;
  std::int16_t floatOnTop;
  std::int16_t memoryPercent;  // shows that the totals were discovered before the sample
  Flag16 heapsFound;
};

class FirstCall : public SamplingCycleTest, public ::testing::WithParamInterface<FirstCallCase> {};

// The forced first sample must not depend on elapsed time: at tick 5 with an interval of 60
// seconds nothing would be due by the schedule.
TEST_P(FirstCall, RunsTheDiscoveryThenSamplesWhateverTheTick) {
  const FirstCallCase& c = GetParam();
  settings.TestSeconds = c.testSeconds;
  settings.FloatOnTop = c.floatOnTop;
  Start(c.machine, c.tick);
  // Gives successive readings different values, so the stored ticks below tell which reading was
  // kept.
  clock.step = 7;

  CallAt(c.tick);

  EXPECT_EQ(state.DiscoveryPending, 0);
  EXPECT_EQ(state.PhysicalMemoryKB, 16000);
  EXPECT_EQ(state.HeapsFound, c.heapsFound);
  EXPECT_EQ(state.ForceSample, 0);
  // Depends on the discovery having run first: 8000 KB free is 67 % used of the 24192 KB total
  // with the swap file, but 50 % used of 16000 KB without one.
  EXPECT_EQ(state.MemoryPercent, c.memoryPercent);
  EXPECT_EQ(history.WriteIndex, 1);
  EXPECT_EQ(history.Value(ResourceKind::Memory, 0), c.memoryPercent);
  // Read first by the due test, then after the readings: the second is the one kept.
  EXPECT_EQ(state.LastSampleTick, c.tick + 7);
  // A raise compares the third reading and keeps a fresh fourth.
  const bool raises = c.floatOnTop != 0 && c.machine == Machine::Win30;
  EXPECT_EQ(Count(events, "Raise"), raises ? 1u : 0u);
  // The readings return tick, tick + 7, tick + 14 and tick + 21. In the row that starts 10 ms
  // before the wrap the kept value is 11, so the raise is checked across the wrap too. Without a
  // raise the value from Start must survive.
  EXPECT_EQ(state.LastRaiseTick, raises ? c.tick + 21 : c.tick - 2000);
}

// The ticks 0 and 5 and the one just before the wrap are those at which a schedule based on
// absolute time could suppress the first sample.
INSTANTIATE_TEST_SUITE_P(
    Cases, FirstCall,
    ::testing::Values(FirstCallCase{"Win31AtTickZero", Machine::Win31WithHeaps, 0, 2, 0, 67, 1},
                      FirstCallCase{"Win31MinuteIntervalAtTick5", Machine::Win31WithHeaps, 5, 60, 1, 67, 1},
                      FirstCallCase{"Win31WithoutHeaps", Machine::Win31WithoutHeaps, 123456, 60, 0, 67, 0},
                      FirstCallCase{"Win30FloatingJustBeforeTheWrap", Machine::Win30, BeforeWrap(10), 60, 1, 50, 0}),
    CaseName());

// --- The schedule -----------------------------------------------------------------------------------------------

struct ScheduleCase {
  const char* name;
  std::int16_t testSeconds;
  std::uint32_t lastSampleTick;
  std::uint32_t now;
  // With 1 a sample is due whatever the interval says; the sample sets it back to 0.
  Flag16 forceSample;
  bool samples;
  // Defaults to 0 so that just the host rows at the end of the table need to name it.
  Flag16 modernHost = 0;
};

class Schedule : public SamplingCycleTest, public ::testing::WithParamInterface<ScheduleCase> {};

// The first sample comes from StartSampling, so a write index of 2 means that the call under test
// sampled and 1 that it did not.
TEST_P(Schedule, SamplesOnlyWhenMoreThanTheIntervalPassedOrASampleIsForced) {
  const ScheduleCase& c = GetParam();
  StartSampling(Machine::Win30);
  state.IsModernHost = c.modernHost;
  settings.TestSeconds = c.testSeconds;
  // Replaces the schedule the first sample left, which lets a row place the last sample anywhere,
  // even just before the wrap.
  state.LastSampleTick = c.lastSampleTick;
  state.ForceSample = c.forceSample;
  clock.step = 3;

  CallAt(c.now);

  if (c.samples) {
    EXPECT_EQ(history.WriteIndex, 2);
    // The due test reads `now` and the reading after the measurements gives `now + 3`, which is
    // the one stored.
    EXPECT_EQ(state.LastSampleTick, c.now + 3);
    EXPECT_EQ(state.ForceSample, 0);
  } else {
    EXPECT_EQ(history.WriteIndex, 1);
    // A call that is not due must leave the stored tick alone; moving it would push the next
    // sample further away at each idle call.
    EXPECT_EQ(state.LastSampleTick, c.lastSampleTick);
  }
}

// Elapsed time is an unsigned difference and must be greater than the interval: from 10000, tick
// 12000 is exactly 2000 ms and not due, and 12001 is. From 1000 ms before the wrap to tick 1000 is
// also 2000 ms, so the wrap changes nothing. On the host 0 seconds counts as 1, so 11000 is not
// due and 11001 is.
INSTANTIATE_TEST_SUITE_P(
    Cases, Schedule,
    ::testing::Values(
        ScheduleCase{"TwoSecondsAt12000", 2, 10000, 12000, 0, false},
        ScheduleCase{"TwoSecondsAt12001", 2, 10000, 12001, 0, true},
        ScheduleCase{"TwoSecondsSameTick", 2, 10000, 10000, 0, false},
        ScheduleCase{"ForcedAtOnce", 60, 10000, 10001, 1, true},
        ScheduleCase{"MinuteAtItsEnd", 60, 0, 60000, 0, false},
        ScheduleCase{"MinutePassed", 60, 0, 60001, 0, true},
        ScheduleCase{"ZeroSecondsSameTick", 0, 10000, 10000, 0, false},
        ScheduleCase{"ZeroSecondsTickMoved", 0, 10000, 10001, 0, true},
        ScheduleCase{"ZeroSecondsTickMovedAcrossTheWrap", 0, kNearWrap, 0, 0, true},
        // A negative interval: due once the tick count has moved, never twice at the same tick.
        ScheduleCase{"MinusOneSecondSameTick", -1, 10000, 10000, 0, false},
        ScheduleCase{"MinusOneSecondTickMoved", -1, 10000, 10001, 0, true},
        ScheduleCase{"MinusOneSecondLater", -1, 10000, 70000, 0, true},
        ScheduleCase{"MostNegativeSameTick", -32768, 10000, 10000, 0, false},
        ScheduleCase{"40000ReadAsMinus25536TickMoved", -25536, 10000, 10055, 0, true},
        // The due moment lies after the wrap: a call just before the wrap is not yet due.
        ScheduleCase{"IntervalEndsAfterTheWrapCallBeforeIt", 2, BeforeWrap(1000), BeforeWrap(900), 0, false},
        ScheduleCase{"IntervalEndsAfterTheWrapAtItsEnd", 2, BeforeWrap(1000), 1000, 0, false},
        ScheduleCase{"IntervalEndsAfterTheWrapPassed", 2, BeforeWrap(1000), 1001, 0, true},
        // A dialog kept the loop away from before the due moment until after the wrap.
        ScheduleCase{"DialogHeldTheLoopAcrossTheWrap", 2, BeforeWrap(5000), 100, 0, true},
        // On the machine the program runs on, an interval below 1 second is scheduled as 1 second.
        ScheduleCase{"HostZeroSecondsTickMoved", 0, 10000, 10001, 0, false, 1},
        ScheduleCase{"HostZeroSecondsAtTheSecondsEnd", 0, 10000, 11000, 0, false, 1},
        ScheduleCase{"HostZeroSecondsASecondPassed", 0, 10000, 11001, 0, true, 1},
        ScheduleCase{"HostMinusOneSecondSameTick", -1, 10000, 10000, 0, false, 1},
        ScheduleCase{"Host40000ReadAsMinus25536ASecondPassed", -25536, 10000, 11001, 0, true, 1},
        ScheduleCase{"HostZeroSecondsForced", 0, 10000, 10000, 1, true, 1},
        ScheduleCase{"HostTwoSecondsAsSet", 2, 10000, 12000, 0, false, 1}),
    CaseName());

// --- The rows of one sample ---------------------------------------------------------------------------------

struct RowsCase {
  const char* name;
  Machine machine;
  bool gdiMeasured;
  bool userMeasured;
  Events barRepaints;
  Events readouts;
  // One value per kind, in the order of ResourceKind, because the test indexes it by the
  // enumerator's value.
  std::array<std::int32_t, kResourceKindCount> appended;
};

// The texts must match what RectText writes. The five bars share their left and right edges, are
// 21 units high and follow one another 49 units apart.
const std::string kMemoryBar = "RepaintRect(102,33,252,54)";
const std::string kGdiBar = "RepaintRect(102,82,252,103)";
const std::string kUserBar = "RepaintRect(102,131,252,152)";
const std::string kMenuBar = "RepaintRect(102,180,252,201)";
const std::string kStringBar = "RepaintRect(102,229,252,250)";

class Rows : public SamplingCycleTest, public ::testing::WithParamInterface<RowsCase> {};

// The window calls cover the measured rows, while the history takes a value for all five kinds,
// with 0 for a row that is not measured. The series thus stay aligned under one write index.
TEST_P(Rows, RepaintAndSetOnlyTheMeasuredRowsAndAppendAllFive) {
  const RowsCase& c = GetParam();
  FakeMachine machine = MakeMachine(c.machine);
  // An empty optional is how the probe reports that a heap could not be read, which differs from a
  // heap with nothing free.
  if (!c.gdiMeasured) machine.timeline[0].gdi.reset();
  if (!c.userMeasured) machine.timeline[0].user.reset();
  Start(std::move(machine), 10000);

  CallAt(10000);

  // Compares the whole filtered list, so an extra, missing or misplaced repaint fails as well.
  EXPECT_EQ(Only(events, "RepaintRect"), c.barRepaints);
  EXPECT_EQ(Only(events, "SetReadout"), c.readouts);
  for (ResourceKind kind : kAllResourceKinds) {
    SCOPED_TRACE(KindName(kind));
    EXPECT_EQ(history.Value(kind, 0), c.appended[static_cast<int>(kind)]);
  }
  EXPECT_EQ(RowIsMeasured(ResourceKind::Memory, state), true);
  EXPECT_EQ(RowIsMeasured(ResourceKind::Gdi, state), c.gdiMeasured);
  EXPECT_EQ(RowIsMeasured(ResourceKind::User, state), c.userMeasured);
  // Both heap rows depend on the same search, so the menu and string heaps are measured together
  // or not at all.
  EXPECT_EQ(RowIsMeasured(ResourceKind::Menu, state), c.machine == Machine::Win31WithHeaps);
  EXPECT_EQ(RowIsMeasured(ResourceKind::String, state), c.machine == Machine::Win31WithHeaps);
  // A row that is not measured keeps the 0 its figures hold at start.
  if (!c.gdiMeasured) {
    EXPECT_EQ(state.GdiFreeBytes, 0);
  }
  if (!c.userMeasured) {
    EXPECT_EQ(state.UserFreeBytes, 0);
  }
  if (c.machine != Machine::Win31WithHeaps) {
    EXPECT_EQ(state.MenuHeapRemaining, 0);
    EXPECT_EQ(state.StringHeapRemaining, 0);
  }
}

// The expected percentages follow from MakeMachine: 67 with the swap file and 50 without, GDI 55,
// USER 75, menu 31 and string 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, Rows,
    ::testing::Values(
        RowsCase{"Win31WithHeaps",
                 Machine::Win31WithHeaps,
                 true,
                 true,
                 {kMemoryBar, kGdiBar, kUserBar, kMenuBar, kStringBar},
                 {"SetReadout(Memory,8000)", "SetReadout(Gdi,30000)", "SetReadout(User,10000)",
                  "SetReadout(Menu,45536)", "SetReadout(String,64536)"},
                 {67, 55, 75, 31, 2}},
        RowsCase{"Win31WithoutHeaps",
                 Machine::Win31WithoutHeaps,
                 true,
                 true,
                 {kMemoryBar, kGdiBar, kUserBar},
                 {"SetReadout(Memory,8000)", "SetReadout(Gdi,30000)", "SetReadout(User,10000)"},
                 {67, 55, 75, 0, 0}},
        RowsCase{"Win30",
                 Machine::Win30,
                 true,
                 true,
                 {kMemoryBar, kGdiBar, kUserBar},
                 {"SetReadout(Memory,8000)", "SetReadout(Gdi,30000)", "SetReadout(User,10000)"},
                 {50, 55, 75, 0, 0}},
        RowsCase{"Win31WithHeapsGdiNotMeasured",
                 Machine::Win31WithHeaps,
                 false,
                 true,
                 {kMemoryBar, kUserBar, kMenuBar, kStringBar},
                 {"SetReadout(Memory,8000)", "SetReadout(User,10000)", "SetReadout(Menu,45536)",
                  "SetReadout(String,64536)"},
                 {67, 0, 75, 31, 2}},
        RowsCase{"Win30NeitherGuiHeapMeasured",
                 Machine::Win30,
                 false,
                 false,
                 {kMemoryBar},
                 {"SetReadout(Memory,8000)"},
                 {50, 0, 0, 0, 0}}),
    CaseName());

// A heap measured at one sample and not at the next counts as nothing from then on: no figure is kept for the
// alarm or the history, and the row is refreshed once more so that its bar goes and its read-out shows 00000.
TEST_F(SamplingCycleTest, AHeapNoLongerMeasuredLosesItsFigures) {
  FakeMachine machine = MakeMachine(Machine::Win30);
  // 6000 * 100 / 65536 truncates to 9, which leaves 91 used.
  machine.timeline[0].gdi = HeapSpaces{6000, 0};  // 91 % used, over the alarm below
  // Copied after the GDI figures were set, so the two steps differ in that heap alone and other
  // changes cannot explain the result.
  FakeStep lost = machine.timeline[0];
  lost.gdi.reset();
  // The first sample takes the first step and the second takes the other, which also serves the
  // third sample.
  machine.timeline = {machine.timeline[0], lost};
  settings.GdiHeapAlarm = 80;
  Start(std::move(machine), 10000);
  CallAt(10000);  // the first sample, at once
  // Without a measured figure and a standing alarm at the start, the zeros checked later would
  // prove nothing.
  ASSERT_EQ(state.GdiPercent, 91);
  ASSERT_EQ(state.AlarmActive, 1);
  events.clear();

  // 2001 ms after the first sample, one more than the 2-second interval.
  CallAt(12001);
  EXPECT_EQ(state.GdiMeasured, 0);
  EXPECT_EQ(state.GdiFreeBytes, 0);
  EXPECT_EQ(state.GdiPercent, 0);
  EXPECT_EQ(state.AlarmActive, 0);
  EXPECT_EQ(history.Value(ResourceKind::Gdi, 1), 0);
  // The GDI bar is asked for although the heap is no longer measured, since the old bar would
  // otherwise stay on the window.
  EXPECT_EQ(Only(events, "RepaintRect"), (Events{kMemoryBar, kGdiBar, kUserBar}));
  EXPECT_EQ(Only(events, "SetReadout"), (Events{"SetReadout(Memory,8000)", "SetReadout(Gdi,0)",
                                                "SetReadout(User,10000)"}));
  EXPECT_EQ(Only(events, "Beep"), Events{});
  events.clear();

  CallAt(14002);
  EXPECT_EQ(Only(events, "RepaintRect"), (Events{kMemoryBar, kUserBar})) << "refreshed once, not again";
}

// On the machine the program runs on a sample asks for a bar only when what it shows changed (the percentage
// as the bar draws it, the bell, whether it is drawn) and not while minimised, since the restore repaints the
// whole window. A described machine asks for every bar (see above).
TEST_F(SamplingCycleTest, OnTheHostABarIsRepaintedOnlyWhenWhatItShowsChanged) {
  FakeMachine machine = MakeMachine(Machine::Win30);  // memory 50 %, GDI 55 %, USER 75 %
  const FakeStep first = machine.timeline[0];
  FakeStep memoryRose = first;
  memoryRose.freeBytes = 7000u << 10;  // 56 %
  FakeStep gdiStill = memoryRose;
  // 29900 * 100 / 65536 is 45, the same as for 30000, so the free bytes change while the bar's
  // percentage does not.
  gdiStill.gdi = HeapSpaces{29900, 0};  // still 55 %, 100 bytes fewer
  FakeStep gdiLost = memoryRose;
  gdiLost.gdi.reset();
  FakeStep memoryFell = gdiLost;
  memoryFell.freeBytes = 9000u << 10;  // 44 %
  // Nine steps for the nine rows of the table below; a row added there needs its step here at the
  // same position.
  machine.timeline = {first, first, memoryRose, gdiStill, gdiStill, gdiLost, memoryFell, memoryFell, first};
  Start(std::move(machine), 10000);
  // Set after Start, which resets the state and would clear it.
  state.IsModernHost = 1;

  struct Step {
    const char* name;
    std::int16_t gdiHeapAlarm;
    bool minimised;
    Events bars;
  };
  const std::string icon = "RepaintRect(8,8,36,36)";
  const Step steps[] = {
      {"the first sample: every bar", 100, false, {kMemoryBar, kGdiBar, kUserBar}},
      {"the same figures: none", 100, false, {}},
      {"memory rose: its bar only", 100, false, {kMemoryBar}},
      {"fewer GDI bytes, the same percentage: none", 100, false, {}},
      {"the GDI threshold lowered below its figure: the bell comes", 50, false, {kGdiBar}},
      {"GDI no longer measured: its bar goes", 50, false, {kGdiBar}},
      {"minimised, memory fell: only the icon", 50, true, {icon + " LogoFrame=0"}},
      {"restored with the figures of the minimised sample: none", 50, false, {}},
      {"the first figures again: the memory and GDI bars", 50, false, {kMemoryBar, kGdiBar}},
  };
  std::uint32_t tick = 10000;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    events.clear();
    settings.GdiHeapAlarm = step.gdiHeapAlarm;
    view.minimised = step.minimised;
    CallAt(tick);
    // Moves past the 2-second interval, so each row takes exactly one sample.
    tick += 2001;
    EXPECT_EQ(Only(events, "RepaintRect"), step.bars);
  }
  // Shows that the rows without repaints did sample; their empty lists do not come from calls at
  // which nothing was due.
  EXPECT_EQ(history.WriteIndex, 9);
}

// --- Order, alarm and icon --------------------------------------------------------------------------------------

TEST_F(SamplingCycleTest, OneSampleCallsTheWindowInItsOrder) {
  settings.GdiHeapAlarm = 50;  // 55 % used: the alarm stands
  // Minimised from the first call on, so that sample already moved the pose from 1 to 0 and this
  // test's sample moves it back to 1.
  view.minimised = true;
  StartSampling(Machine::Win31WithHeaps);
  // Opened after the first sample, so the strip asked for belongs to the second position in the
  // history.
  openHistoryWindow = &historyWindow;
  // Just 5 ms have passed since the first sample, so the schedule alone would not take another.
  state.ForceSample = 1;

  CallAt(10005);

  // The full log is compared, so a further call to the clock, the view or the history window fails
  // too. The bars are asked for before the second tick reading and the read-outs are set after it;
  // the alarm and the icon follow the history.
  const Events expected = {
      "ReadTickCount",  // the due test
      kMemoryBar,
      kGdiBar,
      kUserBar,
      kMenuBar,
      kStringBar,
      "ReadTickCount",  // LastSampleTick, after the readings
      "SetReadout(Memory,8000)",
      "SetReadout(Gdi,30000)",
      "SetReadout(User,10000)",
      "SetReadout(Menu,45536)",
      "SetReadout(String,64536)",
      "HistoryStrip(36,11,39,171)",
      "Beep",
      "IsMinimised",
      "RepaintRect(8,8,36,36) LogoFrame=1",  // the first sample showed the second pose
      "SampleTaken AlarmActive=1",           // last, with the alarm evaluated
  };
  EXPECT_EQ(events, expected);
}

// Has the same name as a struct in the metrics test. Both are in unnamed namespaces, so the two
// definitions do not collide when the tests are linked together.
struct AlarmCase {
  const char* name;
  std::int16_t alarmEnabled;
  std::int16_t gdiHeapAlarm;
  std::size_t beeps;
  Flag16 alarmActive;
};

class Alarm : public SamplingCycleTest, public ::testing::WithParamInterface<AlarmCase> {};

// The beep repeats: five samples with a standing alarm give five beeps. AlarmEnabled governs the
// sound alone, and the alarm flag is set without it.
TEST_P(Alarm, BeepsAtEverySampleAtWhichItStandsWhenEnabled) {
  const AlarmCase& c = GetParam();
  settings.AlarmEnabled = c.alarmEnabled;
  settings.GdiHeapAlarm = c.gdiHeapAlarm;
  Start(Machine::Win30);
  // The calls are 2001 ms apart and each one is due under the 2-second interval, so the beeps can
  // be counted per sample.
  for (std::uint32_t sample = 0; sample < 5; ++sample) CallAt(10000 + 2001 * sample);

  EXPECT_EQ(history.WriteIndex, 5);
  EXPECT_EQ(Count(events, "Beep"), c.beeps);
  EXPECT_EQ(state.AlarmActive, c.alarmActive);
}

INSTANTIATE_TEST_SUITE_P(Cases, Alarm,
                         ::testing::Values(AlarmCase{"StandingWithBeep", 1, 50, 5, 1},
                                           AlarmCase{"StandingWithoutBeep", 0, 50, 0, 1},
                                           AlarmCase{"EqualToItsThreshold", 1, 55, 0, 0}),
                         CaseName());

// The frames are the poses after each of four samples. Repaints are counted apart from them,
// because a still icon is repainted at each sample without changing its pose.
struct IconCase {
  const char* name;
  bool minimised;
  std::int16_t waveLogo;
  std::uint16_t startFrame;
  std::array<std::uint16_t, 4> frames;
  std::size_t iconRepaints;
};

class Icon : public SamplingCycleTest, public ::testing::WithParamInterface<IconCase> {};

TEST_P(Icon, AdvancesItsPoseAtSamplesWhileMinimised) {
  const IconCase& c = GetParam();
  settings.WaveLogo = c.waveLogo;
  view.minimised = c.minimised;
  Start(Machine::Win30);
  // Must follow Start, which puts the pose at 1.
  state.LogoFrame = c.startFrame;

  std::array<std::uint16_t, 4> frames{};
  for (std::uint32_t sample = 0; sample < frames.size(); ++sample) {
    CallAt(10000 + 2001 * sample);
    // Read after the sample, so the first entry shows the pose already advanced from the starting
    // one.
    frames[sample] = state.LogoFrame;
  }

  EXPECT_EQ(history.WriteIndex, 4);
  EXPECT_EQ(frames, c.frames);
  EXPECT_EQ(Count(events, "RepaintRect(8,8,36,36)"), c.iconRepaints);
}

// Waving switches between 0 and 1, while a still icon goes to 1 from either pose. A window that is
// not minimised keeps its pose and asks for no icon repaint.
INSTANTIATE_TEST_SUITE_P(Cases, Icon,
                         ::testing::Values(IconCase{"WavingFromTheFirstPose", true, 1, 1, {0, 1, 0, 1}, 4},
                                           IconCase{"WavingFromTheSecondPose", true, 1, 0, {1, 0, 1, 0}, 4},
                                           IconCase{"StillStaysOnTheFirstPose", true, 0, 1, {1, 1, 1, 1}, 4},
                                           IconCase{"StillLeavesTheSecondPose", true, 0, 0, {1, 1, 1, 1}, 4},
                                           IconCase{"NotMinimised", false, 1, 1, {1, 1, 1, 1}, 0},
                                           IconCase{"NotMinimisedSecondPose", false, 1, 0, {0, 0, 0, 0}, 0}),
                         CaseName());

// --- The raise and the heap search's message --------------------------------------------------------------------

struct RaiseCase {
  const char* name;
  Machine machine;
  std::int16_t floatOnTop;
  bool raises;
  Flag16 modernHost = 0;
};

class Raise : public SamplingCycleTest, public ::testing::WithParamInterface<RaiseCase> {};

// The raise has its own interval beside the sample's, so the steps include calls with a raise
// alone, a sample alone, both and neither.
TEST_P(Raise, RaisesOnTheFloating30PathWhenMoreThan500MsPassedSampleOrNot) {
  const RaiseCase& c = GetParam();
  settings.TestSeconds = 1;
  settings.FloatOnTop = c.floatOnTop;
  Start(c.machine, 100000);
  // Set before the first call, so the host row must hold back even the raise that Start made due.
  state.IsModernHost = c.modernHost;

  struct Step {
    std::uint32_t tick;
    bool raise;
    bool sample;
  };
  // The raise at 100000 makes 100500 exactly 500 ms later and not due, and 100501 due. From there
  // 101001 is again 500 ms, but 1001 ms after the first sample, so it samples without raising;
  // 101002 raises.
  const Step steps[] = {{100000, true, true},   {100400, false, false}, {100500, false, false},
                        {100501, true, false},  {101001, false, true},  {101002, true, false},
                        {101100, false, false}};
  std::int16_t samples = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.tick);
    events.clear();
    // Kept before the call, so that a step without a raise can show the stored tick unchanged.
    const std::uint32_t lastRaise = state.LastRaiseTick;
    CallAt(step.tick);
    const bool raised = c.raises && step.raise;
    EXPECT_EQ(Count(events, "Raise"), raised ? 1u : 0u);
    EXPECT_EQ(state.LastRaiseTick, raised ? step.tick : lastRaise);
    if (step.sample) ++samples;
    // Checked for all machines, including those that do not raise: the sampling must go on whether
    // or not the raise applies.
    EXPECT_EQ(history.WriteIndex, samples);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Raise,
                         ::testing::Values(RaiseCase{"Win30Floating", Machine::Win30, 1, true},
                                           RaiseCase{"Win30NotFloating", Machine::Win30, 0, false},
                                           RaiseCase{"Win31Floating", Machine::Win31WithHeaps, 1, false},
                                           // The machine the program runs on floats as its topmost state.
                                           RaiseCase{"HostOnThe30PathFloating", Machine::Win30, 1, false, 1}),
                         CaseName());

TEST_F(SamplingCycleTest, TheHeapSearchMessageIsShownOnceBeforeTheFirstSample) {
  const std::string message = "ShowErrorMessage(Could not find Win 3.1 Heaps!)";
  for (Machine machine : {Machine::Win31WithHeaps, Machine::Win31WithoutHeaps, Machine::Win30}) {
    SCOPED_TRACE(static_cast<int>(machine));
    // Start does not empty the log, so the events of the previous machine have to go before the
    // next one is started.
    events.clear();
    Start(machine);
    CallAt(10000);
    const bool shown = machine == Machine::Win31WithoutHeaps;
    // ASSERT stops the test before the first event is read if the message did not appear.
    ASSERT_EQ(Count(events, "ShowErrorMessage"), shown ? 1u : 0u);
    if (shown) {
      EXPECT_EQ(events.at(0), message);  // the discovery's, before the due test and the sample
    }

    // Three more forced samples show that the search, and with it the message, is not repeated
    // once the discovery is done.
    for (std::uint32_t call = 1; call <= 3; ++call) {
      state.ForceSample = 1;
      CallAt(10000 + call);
    }
    EXPECT_EQ(history.WriteIndex, 4);
    EXPECT_EQ(Count(events, "ShowErrorMessage"), shown ? 1u : 0u);
  }
}

// --- A call with nothing due ---------------------------------------------------------------------------------------

static_assert(std::is_trivially_copyable_v<ResourceState>, "copied and compared byte for byte below");

struct IdleCase {
  const char* name;
  Machine machine;
  bool minimised;
  std::int16_t floatOnTop;
  bool historyOpen;
  // One reading for the sample's due test, and a second where the raise applies and makes its own
  // comparison.
  std::size_t tickReads;
};

class NothingDue : public SamplingCycleTest, public ::testing::WithParamInterface<IdleCase> {};

// An idle call may run often, so this pins down that it does nothing beyond reading the tick: no
// probe reading, no window call and no change in the state or the history.
TEST_P(NothingDue, ReadsTheTickAndChangesNothing) {
  const IdleCase& c = GetParam();
  view.minimised = c.minimised;
  settings.FloatOnTop = c.floatOnTop;
  StartSampling(c.machine);
  // Opened after the first sample, so a strip in the log could come from the idle call alone.
  if (c.historyOpen) openHistoryWindow = &historyWindow;
  // Copied byte for byte, padding included, so that only a changed field can make the comparison fail.
  ResourceState stateBefore;
  std::memcpy(&stateBefore, &state, sizeof state);
  const ResourceHistory historyBefore = history;
  // The fake starts its own log here, after the discovery and the first sample, so their readings
  // do not appear in it.
  fake.StartCallLog();

  // Exactly 500 ms is still within the raise's interval, since the comparison is strict.
  CallAt(10500);  // 500 ms after the sample and the raise: neither interval is over

  EXPECT_EQ(std::memcmp(&state, &stateBefore, sizeof state), 0);
  EXPECT_EQ(history.Series, historyBefore.Series);
  EXPECT_EQ(history.WriteIndex, historyBefore.WriteIndex);
  EXPECT_EQ(history.CursorRect, historyBefore.CursorRect);
  // The count and the text in parentheses build a list of that many equal entries.
  EXPECT_EQ(events, Events(c.tickReads, "ReadTickCount"));
  // The second log catches readings that the clock passes on without writing them to the shared
  // events.
  EXPECT_EQ(fake.CallLog(), Events(c.tickReads, "ReadTickCount"));
}

INSTANTIATE_TEST_SUITE_P(Cases, NothingDue,
                         ::testing::Values(IdleCase{"Win31MinimisedHistoryOpen", Machine::Win31WithHeaps, true, 1, true, 1},
                                           IdleCase{"Win30Floating", Machine::Win30, false, 1, false, 2},
                                           IdleCase{"Win30MinimisedNotFloating", Machine::Win30, true, 0, true, 1}),
                         CaseName());

// --- The wait until the next due moment ----------------------------------------------------------------------------

struct WaitCase {
  const char* name;
  Machine machine;
  std::int16_t floatOnTop;
  std::int16_t testSeconds;
  std::uint32_t lastSampleTick;
  std::uint32_t lastRaiseTick;
  std::uint32_t now;
  Flag16 forceSample;
  Flag16 discoveryPending;
  // The milliseconds from `now` to the first tick at which something is due; 0 when something is
  // due already.
  std::uint32_t wait;
  Flag16 modernHost = 0;
  // The size of one clock step; 1 stands for a clock that shows each millisecond.
  std::uint32_t tickStep = 1;
};

class Wait : public SamplingCycleTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(Wait, LastsUntilTheFirstMomentSomethingIsDue) {
  const WaitCase& c = GetParam();
  // Start resets the state, so the row's fields are written after it.
  Start(c.machine, c.now);
  state.IsModernHost = c.modernHost;
  settings.FloatOnTop = c.floatOnTop;
  settings.TestSeconds = c.testSeconds;
  state.LastSampleTick = c.lastSampleTick;
  state.LastRaiseTick = c.lastRaiseTick;
  state.ForceSample = c.forceSample;
  state.DiscoveryPending = c.discoveryPending;
  clock.tickStep = c.tickStep;

  EXPECT_EQ(MillisecondsUntilNextDue(Cycle()), c.wait);

  // Nothing is due one millisecond before the wait ends, and something is when it ends.
  const bool raises = c.floatOnTop != 0 && state.IsWin31 == 0 && c.modernHost == 0;
  // The host treats an interval below 1 second as 1 second, so the check has to use that value as
  // well.
  const std::int16_t scheduledSeconds = c.modernHost != 0 && c.testSeconds < 1 ? 1 : c.testSeconds;
  // Combines the conditions under which a call has work to do. The expected wait is thus tested
  // against the interval functions as well as against the number in the table.
  auto dueAt = [&](std::uint32_t tick) {
    return c.forceSample != 0 || c.discoveryPending != 0 ||
           IsSampleIntervalOver(tick, c.lastSampleTick, scheduledSeconds) ||
           (raises && IsRaiseIntervalOver(tick, c.lastRaiseTick));
  };
  // The sum is unsigned and wraps, which the row across the wrap needs.
  EXPECT_TRUE(dueAt(c.now + c.wait));
  // A clock of coarser steps reads no tick between this one and the next step.
  if (c.wait > 0) {
    // With steps of 55 ms a zero interval would already be over 54 ms later, but that clock shows
    // no such tick. The tick checked is then the current one.
    EXPECT_FALSE(dueAt(c.tickStep == 1 ? c.now + c.wait - 1 : c.now));
  }
}

// The strict comparison adds one millisecond: from a sample at 10000 with 2 seconds, the next is
// due at 12001, which is 1501 ms after 10500. The earlier of the two moments wins: a raise last
// made at 10400 is due at 10901, so the wait is 401 and not 1501.
INSTANTIATE_TEST_SUITE_P(
    Cases, Wait,
    ::testing::Values(WaitCase{"DiscoveryPending", Machine::Win30, 0, 2, 10000, 0, 10000, 0, 1, 0},
                      WaitCase{"SampleForced", Machine::Win30, 0, 2, 10000, 0, 10000, 1, 0, 0},
                      WaitCase{"HalfASecondIntoTwo", Machine::Win30, 0, 2, 10000, 0, 10500, 0, 0, 1501},
                      WaitCase{"AtTheIntervalsEnd", Machine::Win30, 0, 2, 10000, 0, 12000, 0, 0, 1},
                      WaitCase{"IntervalPassed", Machine::Win30, 0, 2, 10000, 0, 12001, 0, 0, 0},
                      WaitCase{"AMinuteFromNow", Machine::Win30, 0, 60, 10000, 0, 10000, 0, 0, 60001},
                      WaitCase{"ZeroSecondsSameTick", Machine::Win30, 0, 0, 10000, 0, 10000, 0, 0, 1},
                      WaitCase{"NegativeSecondsSameTick", Machine::Win30, 0, -1, 10000, 0, 10000, 0, 0, 1},
                      WaitCase{"AcrossTheWrap", Machine::Win30, 0, 2, BeforeWrap(1000), 0, BeforeWrap(900), 0, 0, 1901},
                      WaitCase{"RaiseBeforeSample", Machine::Win30, 1, 2, 10000, 10400, 10500, 0, 0, 401},
                      WaitCase{"RaiseDue", Machine::Win30, 1, 2, 10000, 9999, 10500, 0, 0, 0},
                      WaitCase{"SampleBeforeRaise", Machine::Win30, 1, 2, 10000, 11900, 12000, 0, 0, 1},
                      WaitCase{"Win31FloatingNeverWaitsForARaise", Machine::Win31WithHeaps, 1, 2, 10000, 10400, 10500,
                               0, 0, 1501},
                      WaitCase{"HostFloatingNeverWaitsForARaise", Machine::Win30, 1, 2, 10000, 10400, 10500, 0, 0, 1501, 1},
                      WaitCase{"HostZeroSecondsWaitsASecond", Machine::Win30, 0, 0, 10000, 0, 10000, 0, 0, 1001, 1},
                      WaitCase{"HostNegativeSecondsWaitsASecond", Machine::Win30, 0, -1, 10000, 0, 10500, 0, 0, 501, 1},
                      // A described machine's running clock moves in 55 ms steps: no interval waits for the next.
                      WaitCase{"ZeroSecondsSameTickOf55", Machine::Win30, 0, 0, 10000, 0, 10000, 0, 0, 55, 0, 55},
                      WaitCase{"ZeroSecondsNextTickOf55", Machine::Win30, 0, 0, 10000, 0, 10055, 0, 0, 0, 0, 55},
                      WaitCase{"Minus25536SameTickOf55", Machine::Win30, 0, -25536, 10000, 0, 10000, 0, 0, 55, 0, 55},
                      WaitCase{"TwoSecondsOn55StepsAsEver", Machine::Win30, 0, 2, 10000, 0, 10500, 0, 0, 1501, 0, 55}),
    CaseName());

// --- Allocation -------------------------------------------------------------------------------------------------

class QuietView final : public MonitorView {
 public:
  // Counts the calls instead of logging them, because building event strings would allocate and
  // spoil the measurement.
  void RepaintRect(const Rect16&) override { ++calls; }
  void SetReadout(ResourceKind, std::int32_t) override { ++calls; }
  void Beep() override { ++calls; }
  // Reports a minimised window so that the icon's part of the sample is measured too.
  bool IsMinimised() override { return true; }
  void Raise() override { ++calls; }
  void ShowErrorMessage(std::string_view, MessageIcon) override { ++calls; }
  int calls = 0;
};

class QuietHistoryWindow final : public HistoryRepaintSink {
 public:
  void RepaintHistoryStrip(const Rect16&) override { ++repaints; }
  int repaints = 0;
};

TEST(SamplingCycleAllocation, ASampleAndAnIdleCallAllocateNothing) {
  // Covers the sample with all five rows, the 3.0 path with its raise check, and the host's own
  // way of choosing which bars to repaint.
  for (const auto& [kind, modernHost] : {std::pair{Machine::Win31WithHeaps, Flag16{0}},
                                        std::pair{Machine::Win30, Flag16{0}}, std::pair{Machine::Win30, Flag16{1}}}) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(kind) << (modernHost ? " on the host" : ""));
    // Handed to the cycle directly, without SteppingClock, which would add a string to a list at
    // each tick reading.
    FakeProbe probe(MakeMachine(kind));  // its call log stays off
    ResourceState state;
    MonitorSettings settings;
    settings.TestSeconds = 2;
    settings.AlarmEnabled = 1;
    settings.FloatOnTop = 1;
    settings.WaveLogo = 1;
    settings.GdiHeapAlarm = 50;
    ResourceHistory history;
    GLOBALENTRY entry;
    QuietView view;
    QuietHistoryWindow window;
    HistoryRepaintSink* openHistoryWindow = &window;
    const SamplingCycle cycle{state, settings, history, probe, view, entry, openHistoryWindow};
    DetectWindowsVersion(state, probe);
    state.IsModernHost = modernHost;
    state.DiscoveryPending = 1;
    state.ForceSample = 1;
    probe.SetTickCount(10000);
    // Runs the discovery and the first sample outside the measured span, so what they may allocate
    // is not counted.
    IdleAction(cycle);

    const std::uint64_t before = test::AllocationCount();
    // Called directly, so the sample is taken without being due. The idle call 100 ms later then
    // finds nothing to do.
    TakeSample(cycle);
    probe.SetTickCount(10100);
    IdleAction(cycle);
    // Read before the expectations, so that allocations made by the test framework stay out of the
    // difference.
    const std::uint64_t after = test::AllocationCount();

    EXPECT_EQ(after, before);
    // One sample from the first idle call and one from TakeSample; the last idle call added none.
    EXPECT_EQ(history.WriteIndex, 2);
    // The counters show that the view and the history window were really called, so the missing
    // allocations are not those of a sample that did nothing.
    EXPECT_GT(view.calls, 0);
    EXPECT_GT(window.repaints, 0);
  }
}

}  // namespace
}  // namespace galemetr
