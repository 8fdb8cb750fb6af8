// A series of the history in words, for a screen reader: its range over the samples held and its latest value.
#pragma once

#include <string>

#include "sampling/resource_history.h"

namespace galemetr {

// "from 12% to 38% over the last 300 samples, now 13%", the values the graph plots (a series equal to an
// earlier one at a slot is lifted by one per series there, as drawn); "13% over the last 2 samples" for a
// series that has not moved; "no samples yet" before the first. Made when a reader asks, never at a sample.
std::wstring HistorySeriesWords(const ResourceHistory& history, ResourceKind kind);

}  // namespace galemetr
