// soak_driver: drives a running galemetr.exe for a number of minutes and prints, at the start of every minute, the
// GDI objects, windows and resident memory of its process, then what the first minute added and the growth per
// hour from minute 2 on (a soak of fewer than 5 minutes is too short to say). Run in the program's prefix.
//   soak_driver MINUTES
// Each minute: 20 s as it is, 20 s with the History window open, 20 s minimised; then it is restored. At the end
// the program is closed. Exit status 0; 2 for bad arguments, 3 when no main window came, 4 when the program ended
// before its time or did not end when closed.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cwchar>
#include <optional>

#include "resources/resource_ids.h"
#include "tools/gdi_handle_table.h"
#include "tools/wait_for_window.h"

namespace {

using galemetr::tools::GdiHandleTable;
using galemetr::tools::WaitForVisibleWindow;

constexpr DWORD kPhaseMs = 20000;

struct Reading {
  std::optional<int> gdiObjects;
  int windows = 0;
  SIZE_T residentKB = 0;
};

DWORD ProcessOf(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return process;
}

struct WindowCount {
  DWORD process;
  int windows = 0;
};

BOOL CALLBACK CountChild(HWND, LPARAM count) {
  ++reinterpret_cast<WindowCount*>(count)->windows;
  return TRUE;
}

BOOL CALLBACK CountTopLevel(HWND window, LPARAM count) {
  auto* counted = reinterpret_cast<WindowCount*>(count);
  if (ProcessOf(window) != counted->process) return TRUE;
  ++counted->windows;
  EnumChildWindows(window, CountChild, count);  // every descendant, not only the direct children
  return TRUE;
}

// The process's windows: its top-level windows, hidden ones included, and all their descendants.
int WindowsOf(DWORD process) {
  WindowCount count{process};
  EnumWindows(CountTopLevel, reinterpret_cast<LPARAM>(&count));
  return count.windows;
}

Reading Read(HANDLE process, DWORD processId, const GdiHandleTable& table) {
  Reading reading;
  // Windows counts a process's GDI objects itself; Wine does not (0), and then its handle table is read.
  if (const DWORD counted = GetGuiResources(process, GR_GDIOBJECTS)) {
    reading.gdiObjects = static_cast<int>(counted);
  } else {
    reading.gdiObjects = table.ObjectsInUse();
  }
  reading.windows = WindowsOf(processId);
  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof memory;
  if (GetProcessMemoryInfo(process, &memory, sizeof memory)) reading.residentKB = memory.WorkingSetSize / 1024;
  return reading;
}

void Print(int minute, const Reading& reading) {
  if (reading.gdiObjects) {
    std::printf("minute %3d: GDI objects %5d, windows %3d, RSS %7zu KB\n", minute, *reading.gdiObjects,
                reading.windows, reading.residentKB);
  } else {
    std::printf("minute %3d: GDI objects   n/a, windows %3d, RSS %7zu KB\n", minute, reading.windows,
                reading.residentKB);
  }
  std::fflush(stdout);
}

// The change from one reading to another, divided by `hours` for a rate; counts are whole without it.
void PrintChange(const Reading& from, const Reading& to, double hours = 1) {
  const int decimals = hours == 1 ? 0 : 1;
  if (from.gdiObjects && to.gdiObjects) {
    std::printf("GDI objects %+.*f, ", decimals, (*to.gdiObjects - *from.gdiObjects) / hours);
  } else {
    std::printf("GDI objects n/a, ");
  }
  std::printf("windows %+.*f, RSS %+.0f KB\n", decimals, (to.windows - from.windows) / hours,
              (static_cast<double>(to.residentKB) - static_cast<double>(from.residentKB)) / hours);
  std::fflush(stdout);
}

// The first minute makes every window and icon once; that is start-up, not a leak. Growth is measured from the
// end of the first minute on, and only over enough minutes that a single object more or less is not multiplied
// into a rate.
constexpr int kShortestSoakMinutes = 5;

void PrintGrowth(const Reading& start, const Reading& afterFirstMinute, int minutes, const Reading& last) {
  std::printf("start-up, the first minute: ");
  PrintChange(start, afterFirstMinute);
  if (minutes < kShortestSoakMinutes) {
    std::printf("growth per hour: too short to say (it is measured from minute 2 on, in a soak of %d minutes or "
                "more)\n", kShortestSoakMinutes);
    std::fflush(stdout);
    return;
  }
  std::printf("growth per hour from minute 2 to %d: ", minutes);
  PrintChange(afterFirstMinute, last, (minutes - 1) / 60.0);
  std::printf("(over these %d minutes one object more or less reads as %.1f per hour)\n", minutes - 1,
              60.0 / (minutes - 1));
  std::fflush(stdout);
}

// Waits a phase; true when the program is still running at its end.
bool StillRunningAfter(HANDLE process, DWORD ms) { return WaitForSingleObject(process, ms) == WAIT_TIMEOUT; }

HWND HistoryWindowOf(DWORD process) {
  for (HWND window = FindWindowExW(nullptr, nullptr, nullptr, L"Resource Usage History"); window;
       window = FindWindowExW(nullptr, window, nullptr, L"Resource Usage History")) {
    if (ProcessOf(window) == process) return window;
  }
  return nullptr;
}

// One minute of use: as it is, with the History window open, minimised; restored at the end.
bool DriveOneMinute(HWND main, HANDLE process, DWORD processId) {
  if (!StillRunningAfter(process, kPhaseMs)) return false;
  PostMessageW(main, WM_SYSCOMMAND, CM_HISTORY, 0);
  if (!StillRunningAfter(process, kPhaseMs)) return false;
  if (HWND history = HistoryWindowOf(processId)) PostMessageW(history, WM_CLOSE, 0, 0);
  PostMessageW(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  if (!StillRunningAfter(process, kPhaseMs)) return false;
  PostMessageW(main, WM_SYSCOMMAND, SC_RESTORE, 0);
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int minutes = argc == 2 ? static_cast<int>(std::wcstol(argv[1], nullptr, 10)) : 0;
  if (minutes < 1) {
    std::fprintf(stderr, "usage: soak_driver MINUTES\n");
    return 2;
  }
  HWND main = WaitForVisibleWindow(L"GVT 1.3");
  if (!main) {
    std::fprintf(stderr, "soak_driver: no main window \"GVT 1.3\"\n");
    return 3;
  }
  const DWORD processId = ProcessOf(main);
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | SYNCHRONIZE, FALSE, processId);
  if (!process) {
    std::fprintf(stderr, "soak_driver: cannot open the program's process (%lu)\n", GetLastError());
    return 3;
  }
  const GdiHandleTable table(process);
  const char* gdiSource = GetGuiResources(process, GR_GDIOBJECTS) ? "GetGuiResources"
                          : table.ObjectsInUse()                   ? "entries in use in the process's GDI handle table"
                                                                   : "cannot be counted here";
  std::printf("GDI objects: %s\n", gdiSource);
  Reading first = Read(process, processId, table);
  Reading baseline = first;  // after the first minute, when every window and icon has been made once
  Print(0, first);
  for (int minute = 1; minute <= minutes; ++minute) {
    if (!DriveOneMinute(main, process, processId)) {
      std::printf("the program ended during minute %d\n", minute);
      return 4;
    }
    const Reading reading = Read(process, processId, table);
    Print(minute, reading);
    if (minute == 1) baseline = reading;
    if (minute == minutes) PrintGrowth(first, baseline, minutes, reading);
  }
  PostMessageW(main, WM_CLOSE, 0, 0);
  DWORD status = 0;
  const bool ended = WaitForSingleObject(process, 20000) == WAIT_OBJECT_0 && GetExitCodeProcess(process, &status);
  std::printf(ended ? "the program ended with status %lu\n" : "the program did not end when closed\n", status);
  CloseHandle(process);
  return ended ? 0 : 4;
}
