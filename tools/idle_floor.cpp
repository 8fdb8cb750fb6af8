// The CPU benchmark's floor: the least a shown window costs under the platform, with a 1 s timer and a message
// loop that waits, as the monitor's loop does. It draws nothing and does nothing at its timer.
#include <windows.h>

#include "tools/floor_window.h"

namespace {

LRESULT CALLBACK FloorProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  return galemetr::tools::RunFloorWindow(instance, show, L"Idle floor", FloorProcedure);
}
