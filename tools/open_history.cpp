// open_history: for the CPU benchmark, waits for the running monitor's main window, opens its History window
// through the system menu's command, waits for that window to show and ends, so that it costs nothing while the
// benchmark measures. Run in the monitor's prefix. Exit status 0; 3 when no main window came, 4 when no History
// window came.
#include <windows.h>

#include "resources/resource_ids.h"
#include "tools/wait_for_window.h"

using galemetr::tools::WaitForVisibleWindow;

int wmain() {
  HWND main = WaitForVisibleWindow(L"GVT 1.3");
  if (!main) return 3;
  PostMessageW(main, WM_SYSCOMMAND, CM_HISTORY, 0);
  return WaitForVisibleWindow(L"Resource Usage History") ? 0 : 4;
}
