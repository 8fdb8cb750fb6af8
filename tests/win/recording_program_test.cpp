// The real program recording and checking: --record killed at any moment leaves a file that replays, the
// "&Record..." item asks for its file with the Save As dialog and stops when chosen again, and the console
// companion's line and status reach a caller through cmd.exe while a monitor runs.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <string>
#include <thread>

#include "resources/resource_ids.h"
#include "sampling/fake_probe.h"
#include "sampling/scenario_file.h"
#include "tests/win/running_program.h"
#include "tests/win/win_test_support.h"

namespace galemetr::test {
namespace {

std::vector<ChildEnvironment> LeakEnvironment(const TempFolder& folder) {
  const std::filesystem::path ini = folder.path() / L"GUSTVANE.INI";
  HANDLE file = CreateFileW(ini.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  const char settings[] = "[GaleMetr]\r\nTest Seconds=1\r\nStart Iconic=0\r\n";
  DWORD written = 0;
  WriteFile(file, settings, sizeof settings - 1, &written, nullptr);
  CloseHandle(file);
  return {{L"GALEMETR_INI", ini.wstring()}, {L"GALEMETR_PROBE", SourceTreeFile("scenarios/host-gdi-leak.scn").wstring()}};
}

std::size_t TimelineSteps(const std::filesystem::path& file) {
  const ScenarioResult result = LoadScenarioFile(file);
  return result.machine ? result.machine->timeline.size() : 0;
}

// The leaky process's GDI objects at each step it is given, as the recording has them.
std::vector<std::uint32_t> LeakyCounts(const FakeMachine& machine) {
  std::vector<std::uint32_t> counts;
  const std::vector<FakeProcess>& processes = machine.host->processes;
  for (const FakeStep& step : machine.timeline) {
    for (const FakeProcessCounts& change : step.processCounts) {
      if (change.objects && processes[change.process].image == "leaky.exe") counts.push_back(change.objects->Gdi);
    }
  }
  return counts;
}

TEST(RecordingProgram, KilledAtAnyMomentLeavesARecordingThatReplaysToItsLastSample) {
  TempFolder folder;
  const auto environment = LeakEnvironment(folder);
  for (const int killAfterMs : {1300, 2450, 3700}) {
    SCOPED_TRACE(killAfterMs);
    const std::filesystem::path file = folder.path() / (L"killed" + std::to_wstring(killAfterMs) + L".scn");
    RunningProgram program(RunnerFolder() / L"galemetr.exe", environment, std::nullopt,
                           L"--record \"" + file.wstring() + L"\"");
    ASSERT_NE(program.WaitForMainWindow(), nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs));
    // TerminateProcess: what kill -9 does to a Windows process, with no chance to finish a line.
    EXPECT_FALSE(program.WaitForEnd(0).has_value());
    const ScenarioResult result = LoadScenarioFile(file);
    ASSERT_TRUE(result.machine.has_value()) << result.error.Describe();
    ASSERT_GE(result.machine->timeline.size(), 2u);
    const std::vector<std::uint32_t> counts = LeakyCounts(*result.machine);
    ASSERT_FALSE(counts.empty());
    // The described leak gains 12 a step from 7,012 at the first sample: every recorded sample is whole.
    for (std::size_t index = 0; index < counts.size(); ++index) EXPECT_EQ(counts[index], 7012 + 12 * index);
  }
}

TEST(RecordingProgram, TheRecordItemAsksForTheFileAndStopsWhenChosenAgain) {
  TempFolder folder;
  const std::filesystem::path file = folder.path() / L"menu.scn";
  RunningProgram program(RunnerFolder() / L"galemetr.exe", LeakEnvironment(folder));
  const HWND window = program.WaitForMainWindow();
  ASSERT_NE(window, nullptr);
  PostMessageW(window, WM_SYSCOMMAND, CM_RECORD, 0);
  const HWND dialog = program.WaitForWindow(L"#32770", L"Record to");
  ASSERT_NE(dialog, nullptr) << "no Save As dialog";
  // The file name box of the standard dialog: cmb13 in the explorer style, edt1 in the old one.
  ASSERT_TRUE(SetDlgItemTextW(dialog, 0x47C, file.c_str()) || SetDlgItemTextW(dialog, 0x480, file.c_str()));
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(Eventually([&] { return TimelineSteps(file) >= 4; })) << "the recording did not grow";
  PostMessageW(window, WM_SYSCOMMAND, CM_RECORD, 0);
  // Stopped: the file no longer grows over more than two samples.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  const std::size_t stopped = TimelineSteps(file);
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  EXPECT_EQ(TimelineSteps(file), stopped);
  EXPECT_GE(stopped, 4u);
  EXPECT_EQ(program.CloseAndWaitForEnd(window), std::optional<DWORD>(0));
}

TEST(CheckFromConsole, CmdExeGetsTheLineAndTheStatusWhileAMonitorRuns) {
  TempFolder folder;
  const auto environment = LeakEnvironment(folder);
  RunningProgram monitor(RunnerFolder() / L"galemetr.exe", environment);
  ASSERT_NE(monitor.WaitForMainWindow(), nullptr);
  const std::filesystem::path scenario = folder.path() / L"low.scn";
  {
    HANDLE handle = CreateFileW(scenario.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    const char text[] = "[host]\nphysical memory = 16G\n[timeline]\nfree=200M gdi=900 user=800\n";
    DWORD written = 0;
    WriteFile(handle, text, sizeof text - 1, &written, nullptr);
    CloseHandle(handle);
  }
  const std::filesystem::path output = folder.path() / L"out.txt";
  wchar_t system[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  const std::filesystem::path cmd = std::filesystem::path(system) / L"cmd.exe";
  std::vector<ChildEnvironment> checkEnvironment = environment;
  checkEnvironment[1].value = scenario.wstring();
  const std::wstring line = L"/c \"\"" + (RunnerFolder() / L"galemetrc.exe").wstring() + L"\" --check > \"" +
                            output.wstring() + L"\"\"";
  const std::optional<DWORD> status = WaitForExit(StartProgram(cmd, checkEnvironment, std::nullopt, line), 20000);
  // 200 MB free under the alarm of 300 MB, above its half: WARNING, and no "Already Active" for the check.
  EXPECT_EQ(status, std::optional<DWORD>(1));
  const std::optional<std::string> printed = ReadFileBytes(output);
  ASSERT_TRUE(printed.has_value());
  EXPECT_EQ(printed->rfind("GALEMETR WARNING - Memory ", 0), 0u) << *printed;
  EXPECT_NE(printed->find("| memory_free=200MB;300:;150:;0;"), std::string::npos) << *printed;
  EXPECT_EQ(monitor.CloseAndWaitForEnd(monitor.WaitForMainWindow()), std::optional<DWORD>(0));
}

}  // namespace
}  // namespace galemetr::test
