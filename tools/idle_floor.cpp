// The CPU benchmark's floor: the least a shown window costs under the platform, with a 1 s timer and a message
// loop that waits, as the monitor's loop does. It draws nothing and does nothing at its timer.
#include <windows.h>

namespace {

LRESULT CALLBACK FloorProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeFloorWindow(HINSTANCE instance) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = FloorProcedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  windowClass.lpszClassName = L"GaleMetrIdleFloor";
  if (!RegisterClassW(&windowClass)) return nullptr;
  // The main window's size and frame, so that the desktop has as much to show for either.
  return CreateWindowExW(0, windowClass.lpszClassName, L"Idle floor", WS_BORDER | WS_SYSMENU | WS_MINIMIZEBOX,
                         100, 75, 350, 250, nullptr, nullptr, instance, nullptr);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  HWND window = MakeFloorWindow(instance);
  if (!window) return 1;
  ShowWindow(window, show);
  SetTimer(window, 1, 1000, nullptr);
  MSG message;
  for (;;) {
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) return static_cast<int>(message.wParam);
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}
