// The one way a figure reaches its LED read-out.
#include "display/readouts_win.h"

#include "display/led_counter.h"
#include "display/main_window_state.h"
#include "display/memory_readout.h"
#include "display/monitor_layout.h"
#include "display/window_scale_win.h"

namespace galemetr {

namespace {

// The unit the memory read-out last showed, and on which counter: a new main window starts again.
const TLedCounter* UnitCounter = nullptr;
MemoryUnit ShownUnit = MemoryUnit::KB;

void RepaintUnitMarkOnChange(const TLedCounter& counter, MemoryUnit unit) {
  const bool changed = UnitCounter != &counter || ShownUnit != unit;
  UnitCounter = &counter;
  ShownUnit = unit;
  if (!changed || !counter.HWindow) return;
  HWND window = GetParent(counter.HWindow);
  if (!window) return;
  const RECT area = ClientRectAt(kUnitMarkArea, PixelScaleOf(window));
  InvalidateRect(window, &area, TRUE);
}

}  // namespace

void ShowReadout(ResourceKind kind, std::int32_t amount) {
  TLedCounter* counter = ResourceCounters[static_cast<int>(kind)];
  if (!counter) return;
  const bool onTheHost = TheResourceState.IsModernHost != 0;
  // Five zeros would read as nothing left.
  if (onTheHost && !RowIsMeasured(kind, TheResourceState)) {
    counter->ShowDashes();
    return;
  }
  if (kind != ResourceKind::Memory) {
    counter->SetValue(amount);
    return;
  }
  const MemoryReadout shown = MemoryReadoutFor(amount, onTheHost);
  counter->SetValue(shown.figure);
  // A described machine's read-out is always KB and has no mark: nothing of the mark may cost it a paint.
  if (onTheHost) RepaintUnitMarkOnChange(*counter, shown.unit);
}

}  // namespace galemetr
