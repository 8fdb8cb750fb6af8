// A machine for the native tests from a scenario's text or from a scenario file shipped with the program, on a
// clock the test sets.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "sampling/fake_probe.h"
#include "sampling/scenario_file.h"

namespace galemetr::test {

inline FakeMachine OnTheTestsClock(const ScenarioResult& result) {
  EXPECT_TRUE(result.machine.has_value()) << result.error.Describe();
  FakeMachine machine = result.machine.value_or(FakeMachine{});
  machine.clock = FakeClock::Fixed;
  return machine;
}

inline FakeMachine ParsedMachine(const std::string& text) { return OnTheTestsClock(ParseScenario(text, "case.scn")); }

// One of the files in scenarios/ of the source tree.
inline FakeMachine ShippedMachine(const char* name) {
  const char* source = std::getenv("GALEMETR_SOURCE_DIR");
  return OnTheTestsClock(LoadScenarioFile(std::filesystem::path(source ? source : ".") / "scenarios" / name));
}

}  // namespace galemetr::test
