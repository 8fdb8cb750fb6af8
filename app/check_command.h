// galemetr.exe --check: one sample (or a watch of several) on this machine or the described one, one line for a
// monitoring agent, and its status as the exit status. No window, no icon, nothing written, no single-instance
// lock, so it runs beside a running monitor.
#pragma once

#include <filesystem>
#include <optional>

#include "options/command_line.h"

namespace galemetr {

// The scenario file GALEMETR_PROBE names; nothing when the variable is unset or empty.
std::optional<std::filesystem::path> ScenarioFileFromEnvironment();

// Prints what the format asks for on standard output and returns the plugin status (0 to 3). Arguments that
// were refused, and a scenario file that cannot be used, give an UNKNOWN line and 3.
int RunCheck(const CommandLine& options);

}  // namespace galemetr
