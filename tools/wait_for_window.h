// The tools' wait for a program's window: a top-level window of that caption, shown.
#pragma once

#include <windows.h>

namespace galemetr::tools {

// The shown window of that caption, looked for every 20 ms for up to 30 s; null when none came.
inline HWND WaitForVisibleWindow(const wchar_t* caption) {
  for (int i = 0; i < 1500; ++i) {
    HWND window = FindWindowW(nullptr, caption);
    if (window && IsWindowVisible(window)) return window;
    Sleep(20);
  }
  return nullptr;
}

}  // namespace galemetr::tools
