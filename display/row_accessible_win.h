// The main window's rows as screen readers read them: each row's LED read-out window stands for the row, named
// after its resource, with what the row shows in the tooltips' words as its value; an alarm's onset told once.
#pragma once

#include "sampling/resource_state.h"
#include "settings/monitor_settings.h"

namespace galemetr {

// Gives each read-out window of the composed main window its row's name and value; the bar beside it, drawn
// on the main window, has no object of its own, so that a row is read once.
void ExposeRowsToScreenReaders();

// Called at every sample on the machine the program runs on: a row whose alarm starts to stand tells screen
// readers its changed value once (an alarm standing again after it has cleared tells it again); a figure that
// moves without an alarm changing tells nothing.
void AnnounceAlarmOnsets(const ResourceState& state, const MonitorSettings& settings);

}  // namespace galemetr
