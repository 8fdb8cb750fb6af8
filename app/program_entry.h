// The program's run from entry to exit status.
#pragma once

#include <windows.h>

namespace galemetr {

// The exit status when the scenario file named by GALEMETR_PROBE cannot be read or parsed.
inline constexpr int kStatusBadScenario = 1;
// The exit status when the command line is refused (an unknown option); a check's refusal is its UNKNOWN, 3.
inline constexpr int kStatusBadArguments = 2;

// Runs the check of --check (no window, no lock), prints the options for --help, or refuses a second copy, chooses the probe (the host, or the scenario file GALEMETR_PROBE names), runs the
// application "GVT 1.3" and returns its status.
int RunGaleMetr(HINSTANCE instance, const wchar_t* commandLine, int showCommand);

}  // namespace galemetr
