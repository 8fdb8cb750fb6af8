// open_history: for the CPU benchmark, waits for the running monitor's main window, opens its History window
// (or, with the argument "processes", its GUI Objects by Process window) through the system menu's command,
// waits for that window to show and ends, so that it costs nothing while the benchmark measures. Run in the
// monitor's prefix. Exit status 0; 3 when no main window came, 4 when the window asked for did not come.
#include <windows.h>

#include <cwchar>

#include "resources/resource_ids.h"
#include "tools/wait_for_window.h"

using galemetr::tools::WaitForVisibleWindow;

int wmain(int argc, wchar_t** argv) {
  const bool processes = argc > 1 && std::wcscmp(argv[1], L"processes") == 0;
  HWND main = WaitForVisibleWindow(L"GVT 1.3");
  if (!main) return 3;
  PostMessageW(main, WM_SYSCOMMAND, processes ? CM_PROCESSES : CM_HISTORY, 0);
  return WaitForVisibleWindow(processes ? L"GUI Objects by Process" : L"Resource Usage History") ? 0 : 4;
}
