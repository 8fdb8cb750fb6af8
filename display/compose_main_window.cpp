// The main window composed: the window object with its five push buttons and its LED read-outs.
#include "display/compose_main_window.h"

#include "display/history_state.h"
#include "display/led_counter.h"
#include "display/main_window_state.h"
#include "display/monitor_layout.h"
#include "display/readouts_win.h"
#include "framework/controls.h"
#include "sampling/resource_history.h"
#include "sampling/sampling_cycle.h"

namespace galemetr {

namespace {

constexpr std::int16_t kReadoutLeft = 264;
constexpr std::int16_t kReadoutDigits = 5;

// The buttons' program-wide names, in the order of kButtons.
TButton** const kButtonSlots[kButtons.size()] = {&AboutButton, &HelpButton, &HistoryButton, &OptionsButton,
                                                  &QuitButton};

void AddButtons(TMonitorWindow* window, bool isWin31) {
  for (std::size_t i = 0; i < kButtons.size(); ++i) {
    const ButtonPlace& place = kButtons[i];
    *kButtonSlots[i] = new TButton(window, place.id, place.text.data(), place.left, ButtonTop(isWin31),
                                   kButtonWidth, kButtonHeight, place.isDefault);
  }
}

// Memory, GDI and User always; the menu and string heaps only where Windows 3.1 has them.
void AddReadouts(TMonitorWindow* window, bool isWin31) {
  for (int row = 0; row < kResourceKindCount; ++row) {
    const auto kind = static_cast<ResourceKind>(row);
    ResourceCounters[row] =
        row < RowCount(isWin31)
            ? new TLedCounter(window, static_cast<std::int16_t>(RowTop(kind)), kReadoutLeft, kReadoutDigits, 1, 0, 0)
            : nullptr;
  }
  // On the host a row reads as not measured, in dashes, from the start, not as 00000 until the first paint.
  if (TheResourceState.IsModernHost == 0) return;
  for (int row = 0; row < RowCount(isWin31); ++row) {
    const auto kind = static_cast<ResourceKind>(row);
    ShowReadout(kind, RemainingOf(TheResourceState, kind));
  }
}

}  // namespace

TMonitorWindow* ComposeMainWindow(const wchar_t* name, SystemProbe& probe) {
  auto* window = new TMonitorWindow(nullptr, name, probe);
  const bool isWin31 = TheResourceState.IsWin31 != 0;
  AddButtons(window, isWin31);
  AddReadouts(window, isWin31);
  TheResourceState.DiscoveryPending = 1;
  HistoryOpen = 0;
  TheResourceHistory.Clear();
  return window;
}

}  // namespace galemetr
