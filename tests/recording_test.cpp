// --record's file: a recording replays with the recorded run's metrics text and processes' rows at every sample, a recording of
// the replay is the recording again, and a recording cut anywhere replays to its last whole sample or is refused
// with its line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "metrics/exposition_text.h"
#include "metrics/galemetr_metrics.h"
#include "metrics/gui_object_figures.h"
#include "metrics/process_table.h"
#include "sampling/fake_probe.h"
#include "sampling/headless_monitor.h"
#include "sampling/scenario_file.h"
#include "sampling/scenario_recorder.h"

namespace galemetr {
namespace {

class TextSink final : public RecordingSink {
 public:
  bool Append(std::string_view text) override {
    // Filling the room exactly is allowed: with room_ at 100 and 95 bytes held, 5 more are taken
    // and 6 are refused. The default of SIZE_MAX leaves the sink without a practical limit.
    if (text_.size() + text.size() > room_) return false;
    text_ += text;
    return true;
  }
  std::string text_;
  std::size_t room_ = SIZE_MAX;
};

// Every run in these tests takes the same settings. They go into the metrics text as well as the
// monitor, so a replay under other values could differ from its original for reasons outside the
// recording.
MonitorSettings DefaultSettings() {
  MonitorSettings settings;
  settings.TestSeconds = 2;
  settings.GlobalMemoryAlarm = 300;
  settings.GdiHeapAlarm = settings.UserHeapAlarm = settings.MenuHeapAlarm = settings.StringHeapAlarm = 80;
  return settings;
}

// A text that does not parse fails the test with the parser's message, but the function still
// returns an empty machine so that the caller can go on.
FakeMachine Parsed(const std::string& text) {
  ScenarioResult result = ParseScenario(text, "case.scn");
  EXPECT_TRUE(result.machine.has_value()) << result.error.Describe();
  FakeMachine machine = result.machine.value_or(FakeMachine{});
  // The tests move the clock themselves through SetTickCount, which needs a machine whose clock
  // stands still between samples.
  machine.clock = FakeClock::Fixed;
  return machine;
}

// The folder comes from GALEMETR_SOURCE_DIR, or is the current directory when that is unset.
// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string here, with no failure of its own.
std::string ShippedText(const char* name) {
  const char* source = std::getenv("GALEMETR_SOURCE_DIR");
  std::ifstream stream(std::filesystem::path(source ? source : ".") / "scenarios" / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(stream), {});
}

// What one run leaves behind. metrics and tables have one entry a sample at the same index, entry
// 0 being the sample taken by the start.
struct RecordedRun {
  std::vector<std::string> metrics;  // the metrics text after each sample
  std::vector<std::string> tables;   // the processes window's rows after each sample
  std::string recording;
};

// The start and `samples` samples, `spacing` ms apart on the machine's clock, recorded as it goes.
RecordedRun RunAndRecord(FakeMachine machine, int samples, std::uint32_t spacing, std::size_t room = SIZE_MAX) {
  const MonitorSettings settings = DefaultSettings();
  FakeProbe probe(std::move(machine));
  HeadlessMonitor monitor(probe, settings);
  TextSink sink;
  sink.room_ = room;
  ScenarioRecorder recorder(sink);
  RecordedRun run;
  // The tick is set before the start because the start takes the first sample: this is the
  // tick=50000 of a recording's first sample line.
  probe.SetTickCount(50000);
  monitor.Start();
  for (int sample = 0; sample < samples; ++sample) {
    // Sample 0 was already taken by Start, so only later rounds move the clock and sample again.
    // Four samples at a spacing of 2000 fall on ticks 50000, 52000, 54000 and 56000.
    if (sample > 0) {
      probe.SetTickCount(50000 + spacing * static_cast<std::uint32_t>(sample));
      monitor.TakeSampleNow();
    }
    ExpositionText text(kMetricsTextCapacity);
    // The literal arguments are the same in every run, so two runs' texts can differ only through
    // the state, the settings and the GUI object figures.
    WriteMetrics({monitor.State(), settings, "test", 0, GuiObjectFiguresOf(monitor.State(), probe)}, text);
    run.metrics.emplace_back(text.Text());
    run.tables.push_back(ProcessTableText(probe.GuiObjectOutlooks()));
    // The result is left aside: when the sink is full the run goes on, so metrics may cover more
    // samples than the recording does.
    recorder.AfterSample(monitor.State(), probe, monitor.StartFreeMemoryKB());
  }
  run.recording = sink.text_;
  return run;
}

// Sections for processes q0, q1 and so on, with ids 1000, 1004, 1008 upwards, so names and ids are
// both unique. A count of zero gives an empty text.
std::string Processes(int count) {
  std::string text;
  for (int index = 0; index < count; ++index) {
    text += "[process]\nname = q" + std::to_string(index) + "\nimage = app" + std::to_string(index) +
            ".exe\nid = " + std::to_string(1000 + 4 * index) + "\n";
  }
  return text;
}

std::string ThousandsOfProcesses() {
  std::string text = "[host]\nphysical memory = 64G\ncommit limit = 80G\n" + Processes(2000) + "[timeline]\nfree=30G\n";
  for (int step = 0; step < 12; ++step) {
    text += "free=" + std::to_string(30000 - step) + "M";
    // Each step names every 40th process starting at its own number, 50 a step, so the 12 steps
    // touch 600 different processes and the other 1,400 never get a count. In step 3, q43 gets 10
    // + 129 % 97 = 42 and 3 + 3 = 6, written q43=42/6.
    for (int index = step; index < 2000; index += 40) {
      text += " q" + std::to_string(index) + "=" + std::to_string(10 + step * index % 97) + "/" + std::to_string(3 + step);
    }
    text += "\n";
  }
  return text;
}

// 2,000 processes that all start at the first sample and all change at every one: a recorded step longer than a
// hand-written file's lines may be.
FakeMachine AllChangingProcesses() {
  FakeMachine machine = Parsed("[host]\nphysical memory = 64G\ncommit limit = 80G\n[timeline]\nfree=30G\n");
  for (std::uint32_t index = 0; index < 2000; ++index) {
    machine.host->processes.push_back({"app" + std::to_string(index) + ".exe", 100000 + 4 * index, true});
  }
  for (std::uint32_t step = 1; step < 12; ++step) {
    // Each step starts as a copy of the one before. The copied counts are cleared, or every step
    // would also carry the 2,000 entries of its predecessor. The free memory is not reset, so the
    // decreases add up: 1 MB, then 3, then 6, and 66 MB below the first step at the last.
    FakeStep next = machine.timeline.back();
    next.processCounts.clear();
    next.freeBytes -= std::uint64_t{step} << 20;
    for (std::size_t index = 0; index < 2000; ++index) {
      // The product is taken modulo 4000 before 100 is added, so the first count stays within 100
      // to 4099. The second count is the step itself, which makes even process 0 change every
      // time, though its first count stays at 100.
      next.processCounts.push_back({index, GuiObjectCounts{static_cast<std::uint32_t>(100 + step * index % 4000), step}});
    }
    machine.timeline.push_back(next);
  }
  return machine;
}

struct RoundTripCase {
  const char* name;
  std::string text;
  int samples;
};

// The order matters: other tests pick cases by index, 0 for the shipped leak and 2 for the
// restart, and the round trip pairs the cases with its list of sample counts by position.
std::vector<RoundTripCase> Cases() {
  const std::string head = "[host]\nphysical memory = 16G\npage file = 4G\n";
  return {
      {"the shipped leak", ShippedText("host-gdi-leak.scn"), 30},
      {"the shipped machine at rest", ShippedText("host-steady.scn"), 20},
      {"a restart that takes the ended process's id",
       head + "gdi quota = 5000\n[process]\nname = a\nimage = app.exe\nid = 77\n[process]\nname = b\nimage = app.exe\n"
              "id = 77\n[timeline]\nfree=8G gdi=3000 user=2000 a=100/50\na=400/50\na=700/50\na=end b=20/5\nb=40/5\n"
              "b=60/5\nb=80/5\n",
       12},
      {"a session tighter than any quota",
       head + "[process]\nname = a\nimage = a.exe\nid = 8\n[timeline]\nfree=8G gdi=60000 user=17000 a=900/90\n"
              "gdi=60100\ngdi=60200\ngdi=60300\ngdi=60400\ngdi=60500\ngdi=60600\ngdi=60700\ngdi=60800\ngdi=60900\n",
       14},
      {"a host that cannot count GUI objects",
       head + "gui objects = not counted\n[timeline]\nfree=8G\nfree=7G\nfree=7G\nfree=6G\n", 8},
      {"a session whose count is refused: the processes' sum stands for it",
       head + "[process]\nname = a\nimage = a b.exe\nid = 8\n[process]\nname = x\nimage = hidden.exe\nid = 9\nopens = no\n"
              "[timeline]\nfree=8G a=10/10 x=5/5\na=20/10\na=30/10\n",
       8},
      {"2,000 processes", ThousandsOfProcesses(), 12},
      {"a machine of 900 TB, whose figures fill their lines",
       "[host]\nphysical memory = 900000000000000\ncommit limit = 990000000000000\n[timeline]\nfree=1G gdi=1 user=1\n", 4},
  };
}

// Three things are compared: the metrics text, the table's rows and the recording itself. The last
// also catches a value that is written differently the second time without showing in the other
// two.
TEST(Recording, AReplayGivesTheRecordedMetricsAtEverySampleAndARecordingOfItIsTheSame) {
  std::vector<std::pair<std::string, FakeMachine>> machines;
  for (const RoundTripCase& c : Cases()) machines.emplace_back(c.name, Parsed(c.text));
  machines.emplace_back("2,000 processes changing at every sample", AllChangingProcesses());
  // One entry for each machine, in the order of Cases(), with the last for the machine appended
  // above. A case added or moved there needs the same change here, or the counts shift to the
  // wrong machines.
  const std::vector<int> samples = {30, 20, 12, 14, 8, 8, 12, 4, 12};
  for (std::size_t index = 0; index < machines.size(); ++index) {
    SCOPED_TRACE(machines[index].first);
    const RecordedRun original = RunAndRecord(machines[index].second, samples[index], 2000);
    ASSERT_FALSE(original.recording.empty());
    // Replayed at another pace: the growth comes from the file's own ticks.
    const RecordedRun replay = RunAndRecord(Parsed(original.recording), samples[index], 3100);
    // The sizes are checked first because the loop indexes both runs with the original's count.
    ASSERT_EQ(replay.metrics.size(), original.metrics.size());
    for (std::size_t sample = 0; sample < original.metrics.size(); ++sample) {
      ASSERT_EQ(replay.metrics[sample], original.metrics[sample]) << "sample " << sample + 1;
      ASSERT_EQ(replay.tables[sample], original.tables[sample]) << "sample " << sample + 1;
    }
    // The replay ran with samples 3100 ms apart, yet its recording must again show ticks 2000
    // apart, since a replay takes them from the file.
    EXPECT_EQ(replay.recording, original.recording);
  }
}

TEST(Recording, HoldsTheMachineAndOnlyWhatChanged) {
  const std::string text =
      "[host]\nphysical memory = 16G\npage file = 4G\ngdi quota = 12000\n[process]\nname = a\nimage = app.exe\n"
      "id = 77\n[timeline]\nfree=8G gdi=3000 user=2000 a=100/50\na=101/50\nfree=7G\n";
  // The start's step, then four samples.
  const RecordedRun run = RunAndRecord(Parsed(text), 4, 2000);
  // The start uses up the first step and its sample the second, so a=101/50 is the first count
  // written and a=100/50 does not appear. The third step gives tick 52000. After that the timeline
  // has ended and its last step holds, so two lines carry a tick alone. The process is renamed
  // from its id, and the commit limit is the 16G of memory plus the 4G page file.
  EXPECT_EQ(run.recording,
            "[host]\nrecording = yes\n"
            "# Written by GaleMetr --record, one step a sample; replay it with GALEMETR_PROBE naming this file.\n"
            "physical memory = 17179869184\ncommit limit = 21474836480\ngdi quota = 12000\nuser quota = absent\n"
            "gui objects = counted\n"
            "[process]\nname = p77\nimage = app.exe\nid = 77\n"
            "[timeline]\n"
            "free=8388608K gdi=3000 user=2000\n"
            "free=8388608K tick=50000 p77=101/50\n"
            "free=7340032K tick=52000\n"
            "tick=54000\n"
            "tick=56000\n");
}

TEST(Recording, ACutRecordingReplaysToItsLastWholeSampleOrIsRefusedWithItsLine) {
  const RecordedRun original = RunAndRecord(Parsed(Cases()[2].text), 12, 2000);
  const std::string& whole = original.recording;
  int replayed = 0;
  int refused = 0;
  for (std::size_t cut = 0; cut < whole.size(); ++cut) {
    const std::string leftover = whole.substr(0, cut);
    ScenarioResult result = ParseScenario(leftover, "cut.scn");
    if (!result.machine) {
      ++refused;
      // Only a cut before the first whole step or inside a [process] section is refused; inside the timeline never.
      const std::size_t header = leftover.rfind("\n[");
      // The last section header must be the timeline's, complete with its line end, and at least
      // one line after it must have ended. A cut at "[timeline]\nfree=83" does not count yet, as
      // its first step is unfinished.
      const bool inTimeline = header != std::string::npos &&
                              leftover.compare(header, 12, "\n[timeline]\n") == 0 &&
                              leftover.find('\n', header + 12) != std::string::npos;
      EXPECT_FALSE(inTimeline) << "cut at " << cut << ": " << result.error.Describe();
      EXPECT_TRUE(result.error.Describe().starts_with("cut.scn")) << result.error.Describe();
      continue;
    }
    ++replayed;
    // The first step belongs to the start, so a file with 13 steps holds 12 samples. With one step
    // alone there is no sample to compare.
    const std::size_t steps = result.machine->timeline.size();
    ASSERT_GE(steps, 1u) << cut;
    const int samples = static_cast<int>(steps) - 1;
    if (samples == 0) continue;
    const RecordedRun replay = RunAndRecord(std::move(*result.machine), samples, 2000);
    for (int sample = 0; sample < samples; ++sample) {
      ASSERT_EQ(replay.metrics[sample], original.metrics[sample]) << "cut at " << cut << ", sample " << sample + 1;
    }
  }
  // Both outcomes must have occurred, or the loop's checks on one of them would have passed
  // without ever running.
  EXPECT_GT(replayed, 0);
  EXPECT_GT(refused, 0);
}

TEST(Recording, AFullDiskStopsTheRecordingAndLeavesWhatWasWrittenWhole) {
  const RecordedRun whole = RunAndRecord(Parsed(Cases()[0].text), 20, 2000);
  // With 10 bytes too few, at least one append is refused. As the sink keeps no part of a refused
  // text, a recording that ends in a line end shows that the recorder hands over whole lines.
  const RecordedRun cut = RunAndRecord(Parsed(Cases()[0].text), 20, 2000, whole.recording.size() - 10);
  EXPECT_LT(cut.recording.size(), whole.recording.size());
  EXPECT_EQ(whole.recording.substr(0, cut.recording.size()), cut.recording);
  EXPECT_EQ(cut.recording.back(), '\n');
  EXPECT_TRUE(ParseScenario(cut.recording, "full.scn").machine.has_value());
}

TEST(Recording, ItsGrammarAndLimits) {
  const std::string head = "[host]\nrecording = yes\nphysical memory = 16G\n";
  struct Refusal {
    std::string text;
    const char* problem;
  };
  const Refusal refusals[] = {
      {head + "[timeline]\nfree=8G tick=1 tick=2\n", "case.scn, line 5: tick is given twice in one step"},
      {"[host]\nrecording = maybe\n", "case.scn, line 2: recording is yes or no, not \"maybe\""},
      {head + "[timeline]\nfree=8G\n[timeline]\nfree=7G\n", "case.scn, line 6: a second [timeline] section"},
      {head + "[process]\nname = tick\nimage = a.exe\nid = 1\n", "case.scn, line 5: a process name is a letter"},
  };
  for (const Refusal& refusal : refusals) {
    const ScenarioResult result = ParseScenario(refusal.text, "case.scn");
    ASSERT_FALSE(result.machine.has_value()) << refusal.text;
    EXPECT_TRUE(result.error.Describe().starts_with(refusal.problem)) << result.error.Describe();
  }
  // Over 1 MB only a file that starts as a recording is read; a hand-written file of the same size is not.
  std::string large = head + "[timeline]\nfree=8G\n";
  while (large.size() <= kMaxScenarioFileBytes) large += "free=7G\n";
  EXPECT_TRUE(ParseScenario(large, "large.scn").machine.has_value());
  std::string handWritten = large;
  // The same three lines in another order and of the same length: only the place of the recording
  // line differs, and it has to come directly after [host] for the larger size to be accepted.
  handWritten.replace(0, head.size(), "[host]\nphysical memory = 16G\nrecording = yes\n");
  EXPECT_EQ(ParseScenario(handWritten, "large.scn").error.Describe(), "large.scn: the file is larger than 1048576 bytes");
  // A recording's last line without its line end is a sample cut short; a hand-written file's is a step.
  EXPECT_EQ(ParseScenario(head + "[timeline]\nfree=8G\nfree=7", "cut.scn").machine->timeline.size(), 1u);
  EXPECT_EQ(ParseScenario("[host]\nphysical memory = 16G\n[timeline]\nfree=8G\nfree=7", "cut.scn").machine->timeline.size(), 2u);
}

// The recorder's own limits, at the edge and one past: 7 days of the machine's clock, and 4,096 processes.
TEST(Recording, StopsAtSevenDaysAndAtTheProcessesAFileHolds) {
  const MonitorSettings settings = DefaultSettings();
  for (const std::uint64_t span : {kLongestRecordingMs, kLongestRecordingMs + 1}) {
    SCOPED_TRACE(span);
    FakeProbe probe(Parsed("[host]\nphysical memory = 16G\ngui objects = not counted\n[timeline]\nfree=8G\n"));
    HeadlessMonitor monitor(probe, settings);
    TextSink sink;
    ScenarioRecorder recorder(sink);
    probe.SetTickCount(1000);
    monitor.Start();
    EXPECT_TRUE(recorder.AfterSample(monitor.State(), probe, monitor.StartFreeMemoryKB()));
    // The span counts from the first sample's tick of 1000, so the two rounds fall exactly on the
    // limit and 1 ms past it. Seven days are 604,800,000 ms, which fits the 32-bit tick.
    probe.SetTickCount(static_cast<std::uint32_t>(1000 + span));
    monitor.TakeSampleNow();
    const bool goesOn = recorder.AfterSample(monitor.State(), probe, monitor.StartFreeMemoryKB());
    EXPECT_EQ(goesOn, span == kLongestRecordingMs);
    EXPECT_EQ(recorder.Stopped(), goesOn ? "" : "the recording reached its limit of 7 days");
  }
  for (const std::uint32_t count : {4096u, 4097u}) {
    SCOPED_TRACE(count);
    FakeMachine machine = Parsed("[host]\nphysical memory = 16G\n[timeline]\nfree=8G\n");
    // The counts go into a second step because the start uses up the first, and the sample that
    // the recorder sees comes from the one after it. Each entry refers to its process by its index
    // in the host's list.
    FakeStep step = machine.timeline.back();
    for (std::uint32_t index = 0; index < count; ++index) {
      machine.host->processes.push_back({"app.exe", 100 + index, true});
      step.processCounts.push_back({index, GuiObjectCounts{1, 1}});
    }
    machine.timeline.push_back(step);
    FakeProbe probe(std::move(machine));
    HeadlessMonitor monitor(probe, settings);
    TextSink sink;
    ScenarioRecorder recorder(sink);
    monitor.Start();
    const bool goesOn = recorder.AfterSample(monitor.State(), probe, monitor.StartFreeMemoryKB());
    EXPECT_EQ(goesOn, count == 4096u);
    // One process too many must leave the sink empty: the recorder has to refuse before it writes
    // even the [host] section.
    EXPECT_EQ(sink.text_.empty(), !goesOn);
    if (goesOn) {
      const ScenarioResult replay = ParseScenario(sink.text_, "many.scn");
      ASSERT_TRUE(replay.machine.has_value()) << replay.error.Describe();
      // The recorder's limit and the parser's must agree, so a recording at the edge has to be
      // read back with all its processes.
      EXPECT_EQ(replay.machine->host->processes.size(), 4096u);
    }
  }
}

}  // namespace
}  // namespace galemetr
