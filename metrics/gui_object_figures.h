// The GDI and USER figures of the metrics file, taken from the per-process history of a host that counts them.
#pragma once

#include <array>
#include <optional>

#include "metrics/galemetr_metrics.h"
#include "sampling/gui_object_history.h"
#include "sampling/resource_state.h"
#include "sampling/system_probe.h"

namespace galemetr {

// The session's objects against its table and its forecast, the process with the highest share of its quota,
// and the process that reaches its quota soonest (the lower id of two equally soon); nothing before
// the session has been measured. The names point into the history: valid until its next sample.
std::optional<GuiObjectFigures> GuiObjectFiguresOf(const GuiObjectHistory& history, GuiObjectKind kind);

// GDI and USER, each where the latest sample measured it on a host that counts GUI objects; nothing elsewhere.
std::array<std::optional<GuiObjectFigures>, 2> GuiObjectFiguresOf(const ResourceState& state, SystemProbe& probe);

}  // namespace galemetr
