// Prints what names planted beside the settings file cost a start under this system: the read and write-back the
// window waits for, and the clean-up of old new files that runs on a thread of its own, for 0, 2,000 and 20,000
// names of the new files' pattern (half of them dated 1970, as a crashed save's would be after long).
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "settings/monitor_settings.h"
#include "settings/settings_file.h"
#include "tests/win/bench/elapsed.h"

namespace galemetr {
namespace {

namespace fs = std::filesystem;

void Plant(const fs::path& folder, int count) {
  const FILETIME longAgo{0xD53E8000, 0x019DB1DE};  // 1970-01-01
  for (int n = 1; n <= count; ++n) {
    wchar_t name[64];
    std::swprintf(name, 64, L"GUSTVANE.INI.%016x.tmp", n);
    const HANDLE made = CreateFileW((folder / name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (made == INVALID_HANDLE_VALUE) continue;
    if (n > count / 2) SetFileTime(made, nullptr, nullptr, &longAgo);
    CloseHandle(made);
  }
}

template <typename Call>
double MillisecondsOf(Call call) {
  LARGE_INTEGER from, to;
  QueryPerformanceCounter(&from);
  call();
  QueryPerformanceCounter(&to);
  return Microseconds(from, to) / 1000.0;
}

}  // namespace
}  // namespace galemetr

int main() {
  using namespace galemetr;
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  for (const int count : {0, 2000, 20000}) {
    const fs::path folder = fs::path(temp) / (L"galemetr-start-costs-" + std::to_wstring(count));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path ini = folder / L"GUSTVANE.INI";
    MonitorSettings settings;
    ReadSettingsAndWriteBack(settings, ini);  // the file is there, as at every start but the first
    Plant(folder, count);
    const double start = MillisecondsOf([&] { ReadSettingsAndWriteBack(settings, ini); });
    const double cleanUp = MillisecondsOf([&] { RemoveStaleTemporaryFiles(ini); });
    std::printf("%6d planted names: the window waits %7.1f ms; the clean-up (its own thread) %7.1f ms\n", count,
                start, cleanUp);
    fs::remove_all(folder);
  }
  return 0;
}
