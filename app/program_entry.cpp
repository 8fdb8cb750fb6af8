// The program's run from entry to exit status.
#include "app/program_entry.h"

#include <shellapi.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/check_command.h"
#include "app/monitor_app.h"
#include "app/single_instance.h"
#include "framework/error_box.h"
#include "framework/standard_error.h"
#include "framework/standard_output.h"
#include "framework/text_encoding.h"
#include "sampling/fake_probe.h"
#include "sampling/host_probe_win.h"
#include "sampling/scenario_file.h"
#include "options/command_line.h"

namespace galemetr {

namespace {

constexpr wchar_t kApplicationName[] = L"GVT 1.3";

// A start-up failure: stop icon, no owner; also on standard error, as it often comes where no one sees the box.
void ShowScenarioError(const ScenarioError& error) {
  const std::wstring text = L"The scenario file cannot be used.\n\n" + WideFromUtf8(error.Describe());
  ShowErrorBox(nullptr, text, MB_OK | MB_ICONHAND);
}

int RunApplication(SystemProbe& probe, HINSTANCE instance, const wchar_t* commandLine, int showCommand,
                   const CommandLine& options) {
  // No previous-instance handle: the single-instance lock has already refused a second copy.
  TMonitorApp application(kApplicationName, instance, nullptr, commandLine, showCommand, probe);
  if (!options.RecordFile.empty()) application.RecordTo(std::filesystem::path(options.RecordFile));
  application.Run();
  return application.Status;
}

// The arguments after the program's name, split as the platform splits them.
std::vector<std::wstring> ArgumentsOf(const wchar_t* commandLine) {
  std::vector<std::wstring> arguments;
  if (commandLine == nullptr || *commandLine == L'\0') return arguments;
  // wWinMain's line lacks the program's name; a name in front makes the split take the first word as an argument.
  const std::wstring line = std::wstring(L"galemetr.exe ") + commandLine;
  int count = 0;
  LPWSTR* words = CommandLineToArgvW(line.c_str(), &count);
  if (words == nullptr) return arguments;
  for (int index = 1; index < count; ++index) arguments.emplace_back(words[index]);
  LocalFree(words);
  return arguments;
}

}  // namespace

int RunGaleMetr(HINSTANCE instance, const wchar_t* commandLine, int showCommand) {
  const std::vector<std::wstring> arguments = ArgumentsOf(commandLine);
  const CommandLine options = ParseCommandLine(arguments);
  if (options.Mode == ProgramMode::Check) return RunCheck(options);
  if (!options.Error.empty()) {
    WriteStandardErrorLine(L"galemetr: " + WideFromUtf8(options.Error) + L" (galemetr.exe --help lists the options)");
    return kStatusBadArguments;
  }
  if (options.Mode == ProgramMode::Help) {
    WriteStandardOutput(UsageText());
    return 0;
  }
  SingleInstanceLock lock;
  if (!lock.IsFirstInstance()) {
    ShowAlreadyActiveMessage();
    return 0;
  }
  if (const auto scenarioFile = ScenarioFileFromEnvironment()) {
    ScenarioResult scenario = LoadScenarioFile(*scenarioFile);
    if (!scenario.machine) {
      ShowScenarioError(scenario.error);
      return kStatusBadScenario;
    }
    FakeProbe probe(std::move(*scenario.machine));
    return RunApplication(probe, instance, commandLine, showCommand, options);
  }
  HostProbe probe;
  return RunApplication(probe, instance, commandLine, showCommand, options);
}

}  // namespace galemetr
