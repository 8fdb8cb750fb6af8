// The idle-time sampling cycle: the one-time discovery, the sample schedule, one sample, the 3.0 raise.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "sampling/monitor_view.h"
#include "sampling/rect16.h"
#include "sampling/resource_history.h"
#include "sampling/resource_state.h"
#include "sampling/system_probe.h"
#include "settings/monitor_settings.h"

namespace galemetr {

// The top of a resource's row in the main window's client area.
constexpr int RowTop(ResourceKind kind) { return 31 + 49 * static_cast<int>(kind); }

// The area of a resource's bar, repainted at every sample that measures it.
constexpr Rect16 BarRect(ResourceKind kind) {
  const int top = RowTop(kind);
  return {102, static_cast<std::int16_t>(top + 2), 252, static_cast<std::int16_t>(top + 23)};
}

// The part of the painted icon that holds the bell and the figure.
inline constexpr Rect16 IconStatusRect = {8, 8, 36, 36};

// How long the 3.0 path waits between two raises of the floating main window.
inline constexpr std::uint32_t kRaiseIntervalMs = 500;

// What a bar shows: whether it is drawn at all, its percentage as the bar draws it (at most 100), for memory
// the physical share that splits its two tones, and its bell.
struct BarFace {
  bool Drawn = false;
  std::int16_t Percent = 0;
  std::int16_t PhysicalPercent = 0;
  bool Bell = false;
  friend constexpr bool operator==(const BarFace&, const BarFace&) = default;
};
BarFace BarFaceOf(ResourceKind kind, const ResourceState& state, const MonitorSettings& settings);

// Per resource, what the cycle last asked the main window to draw; nothing before the first request.
using RequestedBarFaces = std::array<std::optional<BarFace>, kResourceKindCount>;

// Everything the cycle works on. The history window is read at each sample: it is null while none is open,
// and the history window's owner sets and clears it between calls.
struct SamplingCycle {
  ResourceState& State;
  const MonitorSettings& Settings;
  ResourceHistory& History;
  SystemProbe& Probe;
  MonitorView& View;
  GLOBALENTRY& Entry;
  HistoryRepaintSink*& OpenHistoryWindow;
  // The cycle's own memory, so it changes through a const cycle.
  mutable RequestedBarFaces RequestedBars{};
};

// The whole idle work of one call of the message loop: RunDiscovery, IsSampleDue, TakeSample when due,
// RaiseIfFloating. A call at which nothing is due reads the tick count (twice on the floating 3.0 path) and
// changes nothing.
void IdleAction(const SamplingCycle& cycle);

// Only while DiscoveryPending is set: clears it, then the memory sizes and totals and, on Windows 3.1, the heap
// search with its message when the heaps are not both found.
void RunDiscovery(const SamplingCycle& cycle);

// Reads the tick count once. Due when ForceSample is set or when the time since LastSampleTick is over the
// interval of ScheduledTestSeconds (see IsSampleIntervalOver).
bool IsSampleDue(const SamplingCycle& cycle);

// Reads the probes, stores the figures, asks for the repaints, sets the read-outs, appends to the history,
// evaluates the alarm and beeps, while minimised advances the icon, and last tells the view the sample is taken.
// Allocates nothing.
void TakeSample(const SamplingCycle& cycle);

// Only where the window raises itself (RaisesItselfWhileFloating, sampling/floating.h): raises the main window when more than 500 ms passed since the last raise.
void RaiseIfFloating(const SamplingCycle& cycle);

// Milliseconds from now until IdleAction next has something to do: the next sample or, where the window raises
// itself, the next raise, whichever is first; 0 when something is due now, a pending discovery included. The
// message loop waits this long for a message before it calls IdleAction again. Reads the tick count once.
std::uint32_t MillisecondsUntilNextDue(const SamplingCycle& cycle);

// The TestSeconds the schedule uses: as set, except that on the machine the program runs on anything below 1
// (a hand-edited file's 0, or 40000 read as -25536) counts as 1, so that the monitor never spins a core. The
// setting itself keeps the value it was read with.
std::int16_t ScheduledTestSeconds(const ResourceState& state, const MonitorSettings& settings);

// The interval tests, safe across the tick count's wrap: the time passed is now - since, unsigned 32-bit.
// A sample interval is TestSeconds * 1000; it is over when more time than that passed. So a TestSeconds of 0
// takes a sample whenever the tick count has moved since the last one, and a negative TestSeconds (a file
// value of 32768 or more) at every call.
bool IsSampleIntervalOver(std::uint32_t now, std::uint32_t lastSampleTick, std::int16_t testSeconds);
bool IsRaiseIntervalOver(std::uint32_t now, std::uint32_t lastRaiseTick);

}  // namespace galemetr
