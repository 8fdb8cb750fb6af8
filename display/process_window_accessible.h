// The "GUI Objects by Process" window as a table a screen reader walks: one row element per row shown, named
// by its process, its columns in order in its value.
#pragma once

#include <windows.h>

namespace galemetr {

// Gives the open processes' window (ProcessWindow) its table for screen readers.
void ExposeProcessTable(HWND window);

}  // namespace galemetr
