// The CPU benchmark's floor programs: a shown window of the main window's size and frame, a 1 s timer and a
// message loop that waits, as the monitor's loop does. What each floor does at its timer is its own.
#pragma once

#include <windows.h>

namespace galemetr::tools {

// Makes and shows the floor window with the given procedure (which answers WM_DESTROY by ending the loop), starts
// its 1 s timer and runs the message loop until the quit message; the exit status, or 1 when no window came.
inline int RunFloorWindow(HINSTANCE instance, int show, const wchar_t* title, WNDPROC procedure) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  windowClass.lpszClassName = L"GaleMetrFloor";
  if (!RegisterClassW(&windowClass)) return 1;
  // The main window's size and frame, so that the desktop has as much to show for either.
  HWND window = CreateWindowExW(0, windowClass.lpszClassName, title, WS_BORDER | WS_SYSMENU | WS_MINIMIZEBOX, 100,
                                75, 350, 250, nullptr, nullptr, instance, nullptr);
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

}  // namespace galemetr::tools
