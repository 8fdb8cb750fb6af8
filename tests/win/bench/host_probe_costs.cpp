// Prints what a host sample's GDI and USER readings cost under this system: each platform call of the pass
// over the processes timed on the running session, and the probe's whole reading over a described list.
#include <windows.h>

#include <psapi.h>

#include <cstdio>

#include "sampling/host_probe_win.h"
#include "sampling/probe_procedures.h"
#include "tests/described_gui_session.h"
#include "tests/win/bench/elapsed.h"

namespace galemetr {
namespace {

// Gives the mean over all repeats, so one slow call is spread out and the loop's own small
// overhead is included; repeats must be above zero.
template <typename Call>
double MicrosecondsPerCall(int repeats, Call call) {
  LARGE_INTEGER from, to;
  QueryPerformanceCounter(&from);
  for (int i = 0; i < repeats; ++i) call();
  QueryPerformanceCounter(&to);
  return Microseconds(from, to) / repeats;
}

}  // namespace
}  // namespace galemetr

int main() {
  using namespace galemetr;
  // Room for 4096 ids; a session with more would be cut off at that number, and the count below
  // with it.
  static DWORD ids[4096];
  DWORD bytes = 0;
  const double enumerate = MicrosecondsPerCall(200, [&] { EnumProcesses(ids, sizeof ids, &bytes); });
  // The byte count left by the last of the 200 calls: 800 bytes of 4-byte ids make 200 processes.
  const DWORD processes = bytes / sizeof(DWORD);
  std::printf("processes in this session: %lu\n", processes);
  std::printf("EnumProcesses:                              %8.2f us per call\n", enumerate);

  const DWORD self = GetCurrentProcessId();
  const double openClose = MicrosecondsPerCall(2000, [&] {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, self);
    CloseHandle(process);
  });
  std::printf("OpenProcess + CloseHandle:                  %8.2f us per pair\n", openClose);

  // One handle stays open for the count and name timings, so neither includes the cost of opening.
  HANDLE own = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, self);
  const double count = MicrosecondsPerCall(2000, [&] { GetGuiResources(own, GR_GDIOBJECTS); });
  // GetGuiResources returns 0 both for no objects and for failure, so the last error is cleared
  // first to keep a stale code from deciding the label.
  SetLastError(ERROR_SUCCESS);
  const DWORD objects = GetGuiResources(own, GR_GDIOBJECTS);
  std::printf("GetGuiResources:                            %8.2f us per call (%s)\n", count,
              objects == 0 && GetLastError() == ERROR_CALL_NOT_IMPLEMENTED ? "not implemented here" : "counted");
  wchar_t path[MAX_PATH];
  const double name = MicrosecondsPerCall(2000, [&] {
    // Set again on each call, because the call overwrites it with the name's length, which would
    // be too small a buffer size next time.
    DWORD length = MAX_PATH;
    QueryFullProcessImageNameW(own, 0, path, &length);
  });
  CloseHandle(own);
  std::printf("QueryFullProcessImageNameW:                 %8.2f us per call\n", name);

  // Four calls per process: open, close and two counts, with the GDI count's time standing for the
  // USER one too. At 100 us to enumerate, 2 us per pair and 0.5 us per count, 200 processes take
  // 100 + 200 x 3 = 700 us. The name query is left out.
  const double pass = enumerate + processes * (openClose + 2 * count);
  std::printf("one pass over these %lu processes, by calls:  %8.2f us (1 + %lu x 4 calls)\n", processes, pass,
              processes);
  // Only the per-process part is scaled to 300; the enumeration keeps the time measured on the
  // running session.
  const double pass300 = enumerate + 300 * (openClose + 2 * count);
  std::printf("the same over 300 processes, by calls:       %8.2f us (1 + 300 x 4 calls)\n", pass300);

  test::DescribedGuiSession session(300);
  HostProbe probe(session);
  const double reading = MicrosecondsPerCall(2000, [&] {
    ReadGdiHeap(probe);
    ReadUserHeap(probe);
  });
  std::printf("probe's GDI + USER reading, 300 described:   %8.2f us per sample (platform calls excluded)\n",
              reading);
  return 0;
}
