// The program's command line: the monitor (optionally recording), the check for monitoring agents, or the
// list of options.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace galemetr {

enum class ProgramMode { Monitor, Check, Help };

// What --check prints: the plugin line, Prometheus' exposition text, or the processes window's rows.
enum class CheckFormat { Plugin, Prometheus, Table };

// How long --watch may sample: an hour is far beyond any agent's timeout.
inline constexpr std::uint32_t kLongestWatchSeconds = 3600;

struct CommandLine {
  ProgramMode Mode = ProgramMode::Monitor;
  CheckFormat Format = CheckFormat::Plugin;
  std::uint32_t WatchSeconds = 0;
  // --record FILE: the scenario file the monitor writes; empty when not recording.
  std::wstring RecordFile;
  // Why the arguments were refused ("unknown option --chek"); empty when they were taken. With an error the
  // mode is Check whenever --check was among the arguments, so that the refusal is said as a check's.
  std::string Error;
};

// The arguments after the program's name. Options: --check, --watch SECONDS (or --watch=SECONDS, only with
// --check), --format=plugin|prometheus|table (also --format NAME, only with --check), --record FILE (not with
// --check), --help (also -h, /?).
CommandLine ParseCommandLine(std::span<const std::wstring> arguments);

// The text --help prints, lines ended with LF.
std::string_view UsageText();

}  // namespace galemetr
