// The program's run from entry to exit status.
#include "app/program_entry.h"

#include <filesystem>
#include <optional>
#include <string>

#include "app/monitor_app.h"
#include "app/single_instance.h"
#include "framework/error_box.h"
#include "framework/text_encoding.h"
#include "sampling/fake_probe.h"
#include "sampling/host_probe_win.h"
#include "sampling/scenario_file.h"

namespace galemetr {

namespace {

constexpr wchar_t kApplicationName[] = L"GVT 1.3";

// The scenario file GALEMETR_PROBE names; nothing when the variable is unset or empty.
std::optional<std::filesystem::path> ScenarioFileFromEnvironment() {
  const DWORD size = GetEnvironmentVariableW(L"GALEMETR_PROBE", nullptr, 0);
  if (size <= 1) return std::nullopt;
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(L"GALEMETR_PROBE", value.data(), size);
  value.resize(length);
  return std::filesystem::path(value);
}

// A start-up failure: stop icon, no owner; also on standard error, as it often comes where no one sees the box.
void ShowScenarioError(const ScenarioError& error) {
  const std::wstring text = L"The scenario file cannot be used.\n\n" + WideFromUtf8(error.Describe());
  ShowErrorBox(nullptr, text, MB_OK | MB_ICONHAND);
}

int RunApplication(SystemProbe& probe, HINSTANCE instance, const wchar_t* commandLine, int showCommand) {
  // No previous-instance handle: the single-instance lock has already refused a second copy.
  TMonitorApp application(kApplicationName, instance, nullptr, commandLine, showCommand, probe);
  application.Run();
  return application.Status;
}

}  // namespace

int RunGaleMetr(HINSTANCE instance, const wchar_t* commandLine, int showCommand) {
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
    return RunApplication(probe, instance, commandLine, showCommand);
  }
  HostProbe probe;
  return RunApplication(probe, instance, commandLine, showCommand);
}

}  // namespace galemetr
