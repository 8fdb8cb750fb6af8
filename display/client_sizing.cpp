// Sizing a top-level window from its client area.
#include "display/client_sizing.h"

#include "display/window_scale_win.h"

namespace galemetr {

namespace {

// Present from Windows 10 1607 on: the frame at a DPI other than the system's.
using AdjustForDpiCall = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

AdjustForDpiCall AdjustForDpi() {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  return user32 ? reinterpret_cast<AdjustForDpiCall>(
                      reinterpret_cast<void*>(GetProcAddress(user32, "AdjustWindowRectExForDpi")))
                : nullptr;
}

}  // namespace

SIZE WindowSizeForClient(HWND window, int width, int height, int dpi) {
  static const AdjustForDpiCall adjustForDpi = AdjustForDpi();
  // The styles the window really has: the platform adds the caption (and on NT the window edge) to an
  // overlapped window, which the styles asked for do not say.
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
  const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
  const BOOL hasMenu = GetMenu(window) != nullptr;
  RECT frame{0, 0, width, height};
  if (!adjustForDpi || !adjustForDpi(&frame, style, hasMenu, exStyle, static_cast<UINT>(dpi))) {
    AdjustWindowRectEx(&frame, style, hasMenu, exStyle);
  }
  // The platform puts a vertical scroll bar beside the client area, not in the frame it adjusts for.
  const int scrollBar = (style & WS_VSCROLL) ? SystemMetricForDpi(SM_CXVSCROLL, dpi) : 0;
  return {frame.right - frame.left + scrollBar, frame.bottom - frame.top};
}

}  // namespace galemetr
