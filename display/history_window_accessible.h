// The "Resource Usage History" window for screen readers: one element per series drawn, named after its
// resource, with its range and latest value in words.
#pragma once

#include <windows.h>

namespace galemetr {

// Gives the history window its series for screen readers.
void ExposeHistorySeries(HWND window);

}  // namespace galemetr
