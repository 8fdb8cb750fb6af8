// The main window composed: the window object with its five push buttons and its LED read-outs.
#pragma once

#include "display/monitor_window.h"
#include "sampling/system_probe.h"

namespace galemetr {

// Constructs the main window titled `name` with its buttons (in keyboard order, "Hist" the default) and one
// read-out per row, stores them under their program-wide names, sets DiscoveryPending and clears the history.
// Only objects: their windows are made when the main window is created.
TMonitorWindow* ComposeMainWindow(const wchar_t* name, SystemProbe& probe);

}  // namespace galemetr
