// The idle-time sampling cycle: discovery once, a sample whenever the interval has passed, the 3.0 raise.
#include "sampling/sampling_cycle.h"

#include <algorithm>
#include <array>
#include <optional>

#include "sampling/floating.h"
#include "sampling/gui_object_history.h"
#include "sampling/probe_procedures.h"
#include "sampling/resource_metrics.h"

namespace galemetr {

namespace {

// The interval in 32 bits, TestSeconds widened with its sign; negative for a negative TestSeconds.
std::int32_t SampleIntervalMs(std::int16_t testSeconds) { return static_cast<std::int32_t>(testSeconds) * 1000; }

bool MeasuresUserHeaps(const ResourceState& state) {
  return RowIsMeasured(ResourceKind::Menu, state);
}

bool RaisesWhileFloating(const SamplingCycle& cycle) { return RaisesItselfWhileFloating(cycle.State, cycle.Settings); }

// Stores a GDI or USER reading. A heap the probe cannot measure counts as nothing, 0 free and 0 % used, also
// when an earlier sample measured it: its alarm condition and history then behave as a heap never measured.
void StoreHeapReading(const std::optional<HeapSpaces>& reading, std::int32_t& freeBytes, std::int16_t& percent,
                      Flag16& measured) {
  measured = reading ? 1 : 0;
  freeBytes = reading ? reading->FreeBytes : 0;
  percent = reading ? ComputeHeapPercent(reading->FreeBytes, reading->Size) : std::int16_t{0};
}

void StoreBlockReading(std::uint32_t blockSize, std::int32_t& remaining, std::int16_t& percent) {
  remaining = ComputeBlockRemaining(blockSize);
  percent = ComputeBlockPercent(remaining);
}

void ReadFigures(const SamplingCycle& cycle) {
  ResourceState& state = cycle.State;
  state.FreeMemoryKB = ReadFreeMemoryKB(cycle.Probe);
  state.MemoryPercent = ComputeMemoryPercent(state.FreeMemoryKB, state.TotalMemoryKB);
  StoreHeapReading(ReadGdiHeap(cycle.Probe), state.GdiFreeBytes, state.GdiPercent, state.GdiMeasured);
  StoreHeapReading(ReadUserHeap(cycle.Probe), state.UserFreeBytes, state.UserPercent, state.UserMeasured);
  const GuiObjectHistory* outlooks = cycle.Probe.GuiObjectOutlooks();
  state.GdiFullSoon = outlooks && state.GdiMeasured != 0 && AnyFullSoon(*outlooks, GuiObjectKind::Gdi) ? 1 : 0;
  state.UserFullSoon = outlooks && state.UserMeasured != 0 && AnyFullSoon(*outlooks, GuiObjectKind::User) ? 1 : 0;
  if (!MeasuresUserHeaps(state)) return;
  StoreBlockReading(ReadMenuBlockSize(state, cycle.Probe, cycle.Entry), state.MenuHeapRemaining, state.MenuPercent);
  StoreBlockReading(ReadStringBlockSize(state, cycle.Probe, cycle.Entry), state.StringHeapRemaining,
                    state.StringPercent);
}

// The rows a sample refreshes: those it measures, and a GDI or USER row that the previous sample measured and
// this one cannot, so that its bar is erased and its read-out goes back to 00000 (to dashes on the host).
using RowSet = std::array<bool, kResourceKindCount>;
RowSet RowsToRefresh(const ResourceState& state, Flag16 gdiMeasuredBefore, Flag16 userMeasuredBefore) {
  RowSet rows{};
  for (ResourceKind kind : kAllResourceKinds) rows[static_cast<int>(kind)] = RowIsMeasured(kind, state);
  rows[static_cast<int>(ResourceKind::Gdi)] |= gdiMeasuredBefore != 0;
  rows[static_cast<int>(ResourceKind::User)] |= userMeasuredBefore != 0;
  return rows;
}

// On the machine the program runs on a bar whose picture stays as it is is left alone, and while the window is
// minimised no bar is asked for: the restore repaints the whole window from the latest figures. Either repaint
// would cost and show nothing. A described machine repaints every bar it refreshes, as the program always did.
void RequestBarRepaints(const SamplingCycle& cycle, const RowSet& rows) {
  const bool onTheHost = cycle.State.IsModernHost != 0;
  const bool hidden = onTheHost && cycle.View.IsMinimised();
  for (ResourceKind kind : kAllResourceKinds) {
    if (!rows[static_cast<int>(kind)]) continue;
    const BarFace face = BarFaceOf(kind, cycle.State, cycle.Settings);
    std::optional<BarFace>& requested = cycle.RequestedBars[static_cast<int>(kind)];
    const bool unchanged = requested == face;
    requested = face;
    if (onTheHost && (unchanged || hidden)) continue;
    cycle.View.RepaintRect(BarRect(kind));
  }
}

void SetReadouts(const SamplingCycle& cycle, const RowSet& rows) {
  for (ResourceKind kind : kAllResourceKinds) {
    if (rows[static_cast<int>(kind)]) cycle.View.SetReadout(kind, RemainingOf(cycle.State, kind));
  }
}

void AppendToHistory(const SamplingCycle& cycle) {
  const ResourceState& state = cycle.State;
  cycle.History.Append(state.MemoryPercent, state.GdiPercent, state.UserPercent, state.MenuPercent,
                       state.StringPercent, cycle.OpenHistoryWindow);
}

void EvaluateAlarmAndBeep(const SamplingCycle& cycle) {
  cycle.State.AlarmActive = EvaluateAlarm(cycle.State, cycle.Settings) ? 1 : 0;
  if (cycle.State.AlarmActive != 0 && cycle.Settings.AlarmEnabled != 0) cycle.View.Beep();
}

// While minimised the icon waves between its two poses at every sample; with waving off it shows the first.
void AdvanceIcon(const SamplingCycle& cycle) {
  if (!cycle.View.IsMinimised()) return;
  std::uint16_t& frame = cycle.State.LogoFrame;
  if (frame == 0) {
    frame = 1;
  } else if (cycle.Settings.WaveLogo != 0) {
    frame = 0;
  }
  cycle.View.RepaintRect(IconStatusRect);
}

// Milliseconds until more than `interval` will have passed since the moment `elapsed` ago.
std::uint32_t MillisecondsUntilOver(std::uint32_t elapsed, std::uint32_t interval) {
  return elapsed > interval ? 0 : interval - elapsed + 1;
}

std::uint32_t MillisecondsUntilSample(const ResourceState& state, const MonitorSettings& settings,
                                      std::uint32_t now, std::uint32_t tickStep) {
  if (state.ForceSample != 0) return 0;
  const std::int32_t interval = SampleIntervalMs(ScheduledTestSeconds(state, settings));
  const std::uint32_t elapsed = now - state.LastSampleTick;
  // No interval at all: due once the tick count moves, which it does in steps of its own.
  if (interval <= 0) return elapsed != 0 ? 0 : tickStep;
  return MillisecondsUntilOver(elapsed, static_cast<std::uint32_t>(interval));
}

}  // namespace

BarFace BarFaceOf(ResourceKind kind, const ResourceState& state, const MonitorSettings& settings) {
  if (!RowIsMeasured(kind, state)) return {};
  BarFace face;
  face.Drawn = true;
  face.Percent = ClampedForBar(PercentOf(state, kind));
  if (kind == ResourceKind::Memory) face.PhysicalPercent = state.PhysicalPercent;
  // The paint tests the bell on the percentage it has lowered to 100.
  ResourceState drawn = state;
  PercentOf(drawn, kind) = face.Percent;
  face.Bell = IsOverThreshold(kind, drawn, settings);
  return face;
}

std::int16_t ScheduledTestSeconds(const ResourceState& state, const MonitorSettings& settings) {
  constexpr std::int16_t kShortestOnTheHost = 1;
  if (state.IsModernHost != 0 && settings.TestSeconds < kShortestOnTheHost) return kShortestOnTheHost;
  return settings.TestSeconds;
}

bool IsSampleIntervalOver(std::uint32_t now, std::uint32_t lastSampleTick, std::int16_t testSeconds) {
  const std::int32_t interval = SampleIntervalMs(testSeconds);
  // A negative interval puts the due moment before the last sample: passed as soon as the tick count has moved.
  // A second sample at the same tick would read the same moment again, and a loop doing only that spins.
  if (interval < 0) return now != lastSampleTick;
  return now - lastSampleTick > static_cast<std::uint32_t>(interval);
}

bool IsRaiseIntervalOver(std::uint32_t now, std::uint32_t lastRaiseTick) {
  return now - lastRaiseTick > kRaiseIntervalMs;
}

void IdleAction(const SamplingCycle& cycle) {
  RunDiscovery(cycle);
  if (IsSampleDue(cycle)) TakeSample(cycle);
  RaiseIfFloating(cycle);
}

void RunDiscovery(const SamplingCycle& cycle) {
  ResourceState& state = cycle.State;
  if (state.DiscoveryPending == 0) return;
  state.DiscoveryPending = 0;
  DiscoverMemorySizes(state, cycle.Probe);
  const MemoryTotals totals = ComputeMemoryTotals(state.BaseMemoryKB, state.ExtendedMemoryKB, state.SwapFileKB);
  state.PhysicalMemoryKB = totals.PhysicalMemoryKB;
  state.TotalMemoryKB = totals.TotalMemoryKB;
  state.PhysicalPercent = totals.PhysicalPercent;
  if (state.IsWin31 != 0) FindUserHeaps(state, cycle.Probe, cycle.Entry, cycle.View);
}

bool IsSampleDue(const SamplingCycle& cycle) {
  const std::uint32_t now = cycle.Probe.ReadTickCount();
  return cycle.State.ForceSample != 0 ||
         IsSampleIntervalOver(now, cycle.State.LastSampleTick, ScheduledTestSeconds(cycle.State, cycle.Settings));
}

void TakeSample(const SamplingCycle& cycle) {
  cycle.State.ForceSample = 0;
  const Flag16 gdiMeasuredBefore = cycle.State.GdiMeasured;
  const Flag16 userMeasuredBefore = cycle.State.UserMeasured;
  ReadFigures(cycle);
  const RowSet rows = RowsToRefresh(cycle.State, gdiMeasuredBefore, userMeasuredBefore);
  // The bars repaint whether or not the window is minimised; the paint comes later and draws the whole sample.
  RequestBarRepaints(cycle, rows);
  // The interval counts from after the readings, which may take a while on a loaded system.
  cycle.State.LastSampleTick = cycle.Probe.ReadTickCount();
  SetReadouts(cycle, rows);
  AppendToHistory(cycle);
  EvaluateAlarmAndBeep(cycle);
  AdvanceIcon(cycle);
  ++cycle.State.SamplesTaken;
  cycle.View.SampleTaken(cycle.Probe);
}

void RaiseIfFloating(const SamplingCycle& cycle) {
  if (!RaisesWhileFloating(cycle)) return;
  if (!IsRaiseIntervalOver(cycle.Probe.ReadTickCount(), cycle.State.LastRaiseTick)) return;
  cycle.View.Raise();
  cycle.State.LastRaiseTick = cycle.Probe.ReadTickCount();
}

std::uint32_t MillisecondsUntilNextDue(const SamplingCycle& cycle) {
  if (cycle.State.DiscoveryPending != 0) return 0;
  const std::uint32_t now = cycle.Probe.ReadTickCount();
  std::uint32_t wait = MillisecondsUntilSample(cycle.State, cycle.Settings, now, cycle.Probe.TickStepMs());
  if (RaisesWhileFloating(cycle)) {
    wait = std::min(wait, MillisecondsUntilOver(now - cycle.State.LastRaiseTick, kRaiseIntervalMs));
  }
  return wait;
}

}  // namespace galemetr
