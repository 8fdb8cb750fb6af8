// Sizing a top-level window from its client area.
#include "display/client_sizing.h"

namespace galemetr {

void SizeWindowForClient(HWND window, int width, int height) {
  // The styles the window really has: the platform adds the caption (and on NT the window edge) to an
  // overlapped window, which the styles asked for do not say.
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
  const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
  RECT frame{0, 0, width, height};
  AdjustWindowRectEx(&frame, style, GetMenu(window) != nullptr, exStyle);
  SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace galemetr
