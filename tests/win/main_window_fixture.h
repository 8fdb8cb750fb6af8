// The fixture of the tests of the composed main window: a settings file of its own in a temp folder, the
// program-wide state and settings zeroed, and no main window left behind.
#pragma once

#include <cstdlib>

#include "display/monitor_window.h"
#include "sampling/resource_state.h"
#include "settings/monitor_settings.h"
#include "tests/win/win_test_support.h"
#include "tests/win/window_test_helpers.h"

namespace galemetr::test {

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

  TempFolder folder_;
  // The window under test, made by the test; deleted at the end.
  TMonitorWindow* window_ = nullptr;
};

}  // namespace galemetr::test
