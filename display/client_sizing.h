// Sizing a top-level window from its client area, so that a layout drawn in client pixels is whole under any
// frame the platform draws, at the frame's size for the window's DPI.
#pragma once

#include <windows.h>

namespace galemetr {

// The whole window's size that gives a client area of width x height under the window's own styles and the
// frame the platform draws at the DPI, and beside it the vertical scroll bar of a window that has one.
SIZE WindowSizeForClient(HWND window, int width, int height, int dpi);

}  // namespace galemetr
