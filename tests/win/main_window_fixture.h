// The fixture of the tests of the composed main window: a settings file of its own in a temp folder, the
// program-wide state and settings zeroed, and no main window left behind.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "display/compose_main_window.h"
#include "display/monitor_window.h"
#include "framework/application.h"
#include "sampling/fake_probe.h"
#include "sampling/resource_state.h"
#include "sampling/scenario_file.h"
#include "settings/monitor_settings.h"
#include "tests/win/win_test_support.h"
#include "tests/win/window_test_helpers.h"

namespace galemetr::test {

// A machine of today with 8 GB whose leaky.exe holds 7,000 GDI objects and makes 200 more a sample.
inline constexpr char kLeakyHostScenario[] =
    "[host]\nphysical memory = 8G\n[process]\nname = leaky\nimage = leaky.exe\nid = 6160\n"
    "[timeline]\nfree=4G gdi=9000 user=5000 leaky=7000/200\n";

class MainWindowFixture : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    _wputenv_s(L"GALEMETR_INI", (folder_.path() / L"GUSTVANE.INI").wstring().c_str());
    TheResourceState = ResourceState{};
    TheMonitorSettings = MonitorSettings{};
  }
  void TearDown() override {
    delete window_;
    window_ = nullptr;
    _wputenv_s(L"GALEMETR_INI", L"");
    WindowTest::TearDown();
  }

  // Composes the main window as the program does, on a fake machine of the version (0x0A03 for Windows 3.1,
  // 0x0003 for 3.0) whose free memory is the given bytes; the test creates it.
  void ComposeOnFakeMachine(std::uint16_t version, std::uint64_t freeBytes) {
    FakeMachine machine;
    machine.version = version;
    FakeStep step;
    step.freeBytes = freeBytes;
    machine.timeline = {step};
    probe_ = FakeProbe(machine);
    window_ = ComposeMainWindow(L"GVT 1.3", probe_);
  }

  // Composes the main window on the machine a scenario file's text describes, makes it the application's main
  // window, creates and shows it, and lets its first messages through.
  void ShowOnScenario(TApplication& app, const std::string& scenario) {
    ScenarioResult parsed = ParseScenario(scenario, "test.scn");
    ASSERT_TRUE(parsed.machine.has_value()) << parsed.error.Describe();
    probe_ = FakeProbe(std::move(*parsed.machine));
    window_ = ComposeMainWindow(L"GVT 1.3", probe_);
    app.MainWindow = window_;
    ASSERT_TRUE(window_->Create());
    ShowWindow(window_->HWindow, SW_SHOWNORMAL);
    DrainMessages();
  }

  TempFolder folder_;
  // The window under test, made by the test; deleted at the end.
  TMonitorWindow* window_ = nullptr;
  FakeProbe probe_;
};

}  // namespace galemetr::test
