// The CPU benchmark's painting floor: the idle floor's window, which at its 1 s timer repaints one rectangle of a
// bar's size (150 x 21) as the monitor repaints a bar: invalidated with its background erased, then filled in
// the paint. What any window that shows a changing figure costs at least.
#include <windows.h>

#include "tools/floor_window.h"

namespace {

constexpr RECT kBar = {102, 33, 252, 54};

LRESULT CALLBACK PaintFloorProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      InvalidateRect(window, &kBar, TRUE);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      // A brush made and deleted within the paint, as the monitor's paints do.
      HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
      FillRect(dc, &kBar, red);
      DeleteObject(red);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  return galemetr::tools::RunFloorWindow(instance, show, L"Painting floor", PaintFloorProcedure);
}
