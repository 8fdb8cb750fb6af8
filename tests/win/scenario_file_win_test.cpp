// The scenario file as Wine opens it: devices, names the system keeps for devices, pipes and links to them are
// refused at once, each with its file and its reason, by the loader and by the real program.
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "framework/text_encoding.h"
#include "sampling/scenario_file.h"
#include "tests/finishes_within.h"
#include "tests/win/host_files.h"
#include "tests/win/running_program.h"
#include "tests/win/win_test_support.h"

namespace galemetr::test {
namespace {

namespace fs = std::filesystem;

// The path keeps the form the build gives it and is not mapped to drive Z: as SourceTreeFile does.
// The macro must be a string literal, since it is joined to the rest at compile time.
const std::wstring kHostScenario = WideFromUtf8(GALEMETR_SOURCE_DIR "/scenarios/win30-standard.scn");

// In C++20 u8string() yields char8_t text, which does not convert to std::string, so the bytes are
// copied across one by one. The expected messages are built with it.
std::string Utf8Path(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

TEST(ScenarioFileUnderWine, DevicesPipesAndLinksToThemAreRefusedAtOnceByName) {
  TempFolder folder;
  // A whole scenario under a name Windows takes for the serial port, whatever follows the dot.
  HostFiles host(folder.path());
  host.Copy(kHostScenario, L"com1.scn");
  host.Fifo(L"fifo.scn");
  host.Link(L"/dev/tty", L"tty-link.scn");
  host.Link(L"fifo.scn", L"fifo-link.scn");
  const std::string device = "it is a device, not a file";
  const std::string pipe = "it is a pipe, not a file";
  const struct {
    fs::path file;
    std::string reason;
  } cases[] = {
      {L"COM1", device},
      {L"LPT1", device},
      {L"CON", device},
      {L"CONIN$", device},
      {L"PRN", device},
      {folder.path() / L"com1.scn", device},
      {folder.path() / L"COM1.SCN", device},
      {L"Z:\\dev\\tty", device},
      {L"Z:\\dev\\null", device},
      {folder.path() / L"tty-link.scn", device},
      {folder.path() / L"fifo.scn", pipe},
      {folder.path() / L"fifo-link.scn", pipe},
      {folder.path(), "it is a folder, not a file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8Path(c.file));
    // Opening a pipe that nobody writes to can block for ever, hence the time limit. The path is
    // captured by value, so a load that is still stuck does not refer to the loop's variable.
    const std::optional<ScenarioResult> result =
        FinishesWithin(std::chrono::seconds(3), [file = c.file] { return LoadScenarioFile(file); });
    ASSERT_TRUE(result) << "the load did not end within 3 s";
    EXPECT_FALSE(result->machine.has_value());
    // The whole text is compared, with the path exactly as it was given: "COM1: it is a device,
    // not a file".
    EXPECT_EQ(result->error.Describe(), Utf8Path(c.file) + ": " + c.reason);
  }
}

TEST(ScenarioFileUnderWine, TheProgramGivenAFifoOrADevicesNameSaysSoWithinThreeSeconds) {
  TempFolder folder;
  HostFiles host(folder.path());
  host.Copy(kHostScenario, L"com1.scn");
  host.Fifo(L"fifo.scn");
  for (const fs::path& scenario : {folder.path() / L"com1.scn", folder.path() / L"fifo.scn"}) {
    SCOPED_TRACE(Utf8Path(scenario));
    // Declared after the folder, so it is destroyed first: a child left running by a failed
    // assertion is ended before its folder object goes.
    RunningProgram program(RunnerFolder() / L"galemetr.exe",
                           {{L"GALEMETR_INI", (folder.path() / L"GUSTVANE.INI").wstring()},
                            {L"GALEMETR_PROBE", scenario.wstring()}});
    ASSERT_TRUE(program.started());
    HWND box = program.WaitForWindow(L"#32770", L"Error", std::chrono::milliseconds(3000));
    ASSERT_NE(box, nullptr) << "no message box within 3 s";
    const std::wstring text = MessageBoxText(box);
    // "it is a" fits the device's reason and the pipe's alike; the loader's test above compares
    // the exact reasons.
    EXPECT_NE(text.find(scenario.wstring() + L": it is a"), std::wstring::npos) << Utf8FromWide(text);
    // Posted and not sent, so the test does not wait on the child's thread while the box closes.
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    // A program that does not end in time gives an empty optional, which also differs from 1.
    EXPECT_EQ(program.WaitForEnd(), std::optional<DWORD>(1));
  }
}

}  // namespace
}  // namespace galemetr::test
