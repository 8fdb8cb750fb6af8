// Sizing a top-level window from its client area, so that a layout drawn in client pixels is whole under any
// frame the platform draws.
#pragma once

#include <windows.h>

namespace galemetr {

// Resizes the window, keeping its place, so that its client area is width x height under its own styles.
void SizeWindowForClient(HWND window, int width, int height);

}  // namespace galemetr
