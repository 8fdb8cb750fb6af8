// How the main window floats above the others: the platform's topmost state, or raising itself again and again.
#pragma once

#include "sampling/resource_state.h"
#include "settings/monitor_settings.h"

namespace galemetr {

// Floating is the platform's topmost state on Windows 3.1 and on the machine the program runs on, set at start
// and by the Options dialog's OK. Only a described Windows 3.0 machine has no such state.
constexpr bool FloatsAsTopmost(const ResourceState& state) { return state.IsWin31 != 0 || state.IsModernHost != 0; }

// Whether the main window raises itself, at every paint and every 500 ms, to float: the Windows 3.0 path with
// FloatOnTop on a described machine. On a modern desktop the raises would cost and pull the window over the
// one being worked in.
constexpr bool RaisesItselfWhileFloating(const ResourceState& state, const MonitorSettings& settings) {
  return settings.FloatOnTop != 0 && !FloatsAsTopmost(state);
}

}  // namespace galemetr
