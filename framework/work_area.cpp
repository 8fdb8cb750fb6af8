// Keeps a top-level window inside the work area of its monitor.
#include "framework/work_area.h"

#include "display/work_area_fit.h"

namespace galemetr {

void KeepInWorkArea(HWND window) {
  if (!window || (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) != 0) return;
  RECT frame{};
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  if (!GetWindowRect(window, &frame) ||
      !GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) {
    return;
  }
  const ScreenRect now{frame.left, frame.top, frame.right, frame.bottom};
  RECT work = monitor.rcWork;
  // The primary monitor's work area is also the system's. The two agree on Windows; under Wine the monitor's is
  // the whole desktop, and only the system's leaves out the desktop's taskbar.
  RECT system{};
  if ((monitor.dwFlags & MONITORINFOF_PRIMARY) != 0 && SystemParametersInfoW(SPI_GETWORKAREA, 0, &system, 0)) {
    IntersectRect(&work, &work, &system);
  }
  const ScreenRect fitted = FitInside(now, {work.left, work.top, work.right, work.bottom});
  if (fitted == now) return;
  const bool sameSize = fitted.right - fitted.left == now.right - now.left &&
                        fitted.bottom - fitted.top == now.bottom - now.top;
  SetWindowPos(window, nullptr, fitted.left, fitted.top, fitted.right - fitted.left, fitted.bottom - fitted.top,
               SWP_NOZORDER | SWP_NOACTIVATE | (sameSize ? SWP_NOSIZE : 0u));
}

}  // namespace galemetr
