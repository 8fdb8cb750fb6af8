// Keeps a top-level window inside the work area of its monitor, wherever it was placed and however it was sized.
#pragma once

#include <windows.h>

namespace galemetr {

// Moves the window the least that puts all of it in the work area of the monitor it is on (the nearest one),
// and cuts one larger than that area to it. Nothing for a window inside already, or a child window.
void KeepInWorkArea(HWND window);

}  // namespace galemetr
