// A described machine of today through the probe and the sampling cycle: its memory figures as the host's,
// GDI and USER against the limit that bites with the forecast in the row's text, a platform that cannot
// count, and the alarm that stands while a process will reach its quota within 15 minutes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "sampling/fake_probe.h"
#include "sampling/gui_object_history.h"
#include "sampling/probe_procedures.h"
#include "sampling/sampling_cycle.h"
#include "sampling/scenario_file.h"
#include "tests/allocation_counter.h"
#include "tests/described_host_cycle.h"

namespace galemetr {
namespace {

using test::ParsedHost;
using Cycle = test::DescribedHostCycle;

// A process that gains one GDI object every 3.6 seconds (1,000 an hour), from `first` on, one step a sample.
std::string Leak(std::uint32_t first, int steps) {
  std::string text =
      "[host]\nphysical memory = 16G\npage file = 4G\n"
      "[process]\nname = leaky\nimage = leaky.exe\nid = 4242\n"
      "[process]\nname = shell\nimage = explorer.exe\nid = 1000\n"
      "[timeline]\nfree=8G gdi=12000 user=9000 shell=900/400 leaky=" + std::to_string(first) + "/30\n";
  for (int step = 1; step < steps; ++step) text += "leaky=" + std::to_string(first + step) + "/30\n";
  return text;
}

FakeMachine Shipped(const char* name) { return test::ShippedMachine(name); }

TEST(DescribedHost, AnswersAsTheHostsProbeWithTheLimitThatBitesAndItsForecast) {
  Cycle c(ParsedHost(Leak(8861, 40)));
  EXPECT_TRUE(c.probe.IsModernHost());
  EXPECT_EQ(c.state.IsModernHost, 1);
  EXPECT_EQ(c.state.IsWin31, 0);
  for (int sample = 0; sample < 39; ++sample) c.SampleAt(10000 + 3600 * sample);
  // 16 GB of physical memory and a 4 GB page file: 4 GB of swap file, 8 GB free.
  EXPECT_EQ(c.state.TotalMemoryKB, 20 * 1024 * 1024);
  EXPECT_EQ(c.state.FreeMemoryKB, 8 * 1024 * 1024);
  // leaky.exe at 8,899 of its 10,000 is tighter than the session's 12,000 of 65,536.
  EXPECT_EQ(c.state.GdiFreeBytes, 1101);
  EXPECT_EQ(c.state.GdiPercent, 89);
  const GuiLimitReport* gdi = c.probe.LimitThatBites(ResourceKind::Gdi);
  ASSERT_NE(gdi, nullptr);
  char text[160];
  DescribeGuiLimit(*gdi, GuiObjectKind::Gdi, text);
  EXPECT_STREQ(text, "leaky.exe: 8,899 of 10,000 GDI objects, +1,000 an hour, full in about 66 min");
  DescribeGuiLimit(*c.probe.LimitThatBites(ResourceKind::User), GuiObjectKind::User, text);
  EXPECT_STREQ(text, "Session: 9,000 of 65,536 USER objects");
  ASSERT_NE(c.probe.GuiObjectOutlooks(), nullptr);
  EXPECT_EQ(c.probe.GuiObjectOutlooks()->Processes().size(), 2u);
  EXPECT_EQ(c.state.AlarmActive, 0);
}

// Physical memory and the total are the platform's own figures to the byte, with no 3.x hole below 1 MB.
TEST(DescribedHost, PhysicalAndTotalMemoryAreExact) {
  struct Case {
    const char* host;
    std::int64_t physicalBytes;
    std::int64_t totalBytes;
  };
  const Case cases[] = {{"physical memory = 8G\n", 8'589'934'592, 8'589'934'592},
                        {"physical memory = 16G\npage file = 2G\n", 17'179'869'184, 19'327'352'832}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    Cycle cycle(ParsedHost(std::string("[host]\n") + c.host + "[timeline]\nfree=1G\n"));
    cycle.SampleAt(10000);
    EXPECT_EQ(std::int64_t{cycle.state.PhysicalMemoryKB} * 1024, c.physicalBytes);
    EXPECT_EQ(std::int64_t{cycle.state.TotalMemoryKB} * 1024, c.totalBytes);
  }
}

// 8 GB free is 8,192 MB: the host's alarm in MB stands at a threshold of 8,193 and not at 8,192.
TEST(DescribedHost, TheMemoryAlarmIsInMB) {
  for (const auto& [threshold, stands] : {std::pair{8193, 1}, std::pair{8192, 0}}) {
    SCOPED_TRACE(threshold);
    Cycle c(ParsedHost(Leak(5000, 2)));
    c.settings.GlobalMemoryAlarm = static_cast<std::int16_t>(threshold);
    c.SampleAt(10000);
    EXPECT_EQ(c.state.AlarmActive, stands);
  }
}

TEST(DescribedHost, ASampleAllocatesNothingOnceTheProcessesAreSteady) {
  Cycle c(ParsedHost(Leak(5000, 40)));
  for (int sample = 0; sample < 3; ++sample) c.SampleAt(10000 + 2000 * sample);
  const std::uint64_t before = test::AllocationCount();
  for (int sample = 3; sample < 30; ++sample) c.SampleAt(10000 + 2000 * sample);
  EXPECT_EQ(test::AllocationCount(), before);
  EXPECT_TRUE(c.probe.GuiObjectOutlooks()->Soonest(GuiObjectKind::Gdi).has_value());
}

TEST(DescribedHost, APlatformThatCannotCountMeasuresNeitherRow) {
  Cycle c(ParsedHost("[host]\nphysical memory = 8G\ngui objects = not counted\n[process]\nname = a\nimage = a.exe\n"
                 "id = 8\n[timeline]\nfree=2G gdi=100 user=100 a=10/10\n"));
  c.SampleAt(10000);
  EXPECT_EQ(c.state.GdiMeasured, 0);
  EXPECT_EQ(c.state.UserMeasured, 0);
  EXPECT_EQ(c.probe.LimitThatBites(ResourceKind::Gdi), nullptr);
  EXPECT_TRUE(c.probe.GuiObjectOutlooks()->Processes().empty());
}

// At 1,000 an hour the time to the quota is 3.6 seconds an object: 250 objects short is 900 seconds and the
// alarm stands; 251 short is 904 seconds and it does not. The share stays under every threshold.
TEST(DescribedHost, TheAlarmStandsWhileAProcessWillReachItsQuotaWithinFifteenMinutes) {
  Cycle c(ParsedHost(Leak(9730, 40)));
  bool sawBoundary = false;
  bool sawOnePast = false;
  for (int sample = 0; sample < 39; ++sample) {
    c.SampleAt(10000 + 3600 * sample);
    const std::optional<OutlookOwner> soonest = c.probe.GuiObjectOutlooks()->Soonest(GuiObjectKind::Gdi);
    if (!soonest) {
      EXPECT_EQ(c.state.AlarmActive, 0) << sample;
      continue;
    }
    const std::uint32_t seconds = soonest->Outlook->SecondsToFull.value();
    SCOPED_TRACE(seconds);
    EXPECT_EQ(c.state.GdiFullSoon, seconds <= 900 ? 1 : 0);
    EXPECT_EQ(c.state.AlarmActive, seconds <= 900 ? 1 : 0);
    sawBoundary |= seconds == 900;
    sawOnePast |= seconds == 904;
  }
  EXPECT_TRUE(sawBoundary);
  EXPECT_TRUE(sawOnePast);
  EXPECT_LT(c.state.GdiPercent, 100);
  EXPECT_GT(c.view.beeps, 0);
}

// The shipped leak at the default interval and thresholds: within the first minute leaky.exe has its forecast
// and the alarm stands, while its share is still under 80 %; the steady machine never alarms.
TEST(DescribedHost, TheShippedLeakAlarmsWithinAMinuteUnderItsThresholdAndTheSteadyHostNever) {
  struct Case {
    const char* scenario;
    int samples;
    bool alarm;
  };
  for (const Case& c : {Case{"host-gdi-leak.scn", 30, true}, Case{"host-steady.scn", 45, false}}) {
    SCOPED_TRACE(c.scenario);
    Cycle cycle(Shipped(c.scenario));
    cycle.settings.GdiHeapAlarm = 80;
    cycle.settings.UserHeapAlarm = 80;
    cycle.settings.GlobalMemoryAlarm = 300;
    int firstAlarm = -1;
    for (int sample = 0; sample < c.samples; ++sample) {
      cycle.SampleAt(10000 + 2000 * sample);
      if (cycle.state.AlarmActive != 0 && firstAlarm < 0) firstAlarm = sample;
      EXPECT_LT(cycle.state.GdiPercent, 80);
    }
    const std::optional<OutlookOwner> soonest = cycle.probe.GuiObjectOutlooks()->Soonest(GuiObjectKind::Gdi);
    if (!c.alarm) {
      EXPECT_EQ(firstAlarm, -1);
      EXPECT_FALSE(soonest.has_value());
      continue;
    }
    EXPECT_GE(firstAlarm, 7);
    EXPECT_LE(firstAlarm, 8);
    ASSERT_TRUE(soonest.has_value());
    ASSERT_FALSE(soonest->IsSession());
    EXPECT_STREQ(soonest->Process->ImageName.data(), "leaky.exe");
    EXPECT_NEAR(*soonest->Outlook->GrowthPerHour, 21600, 0.5);
  }
}

// The program's idle loop on a running clock: sample when due, then wait as long as the cycle says, until
// `samples` samples are taken; the moment of each on the host's steady clock.
std::vector<std::chrono::steady_clock::time_point> SampleOnItsClock(Cycle& c, std::size_t samples) {
  std::vector<std::chrono::steady_clock::time_point> taken;
  while (taken.size() < samples) {
    const std::uint64_t before = c.state.SamplesTaken;
    IdleAction(c.cycle);
    if (c.state.SamplesTaken != before) taken.push_back(std::chrono::steady_clock::now());
    std::this_thread::sleep_for(std::chrono::milliseconds(MillisecondsUntilNextDue(c.cycle)));
  }
  return taken;
}

// A described machine of today runs on the host's clock: over 15 intervals at 1 s and at 2 s the mean time
// between samples is within 0.5 % of the setting (55 ms steps gave 1.045 s and 2.035 s), and a process that
// gains 10 objects a step grows by 36,000 and 18,000 an hour, its time to the quota what those steps give.
TEST(DescribedHost, ARunningClockSamplesAtTheSettingAndTheForecastFollowsTheSteps) {
  struct Run {
    std::int16_t seconds;
    double growthPerHour;
    std::vector<std::chrono::steady_clock::time_point> taken;
    std::optional<GuiObjectOutlook> leaky;
  };
  Run runs[] = {{1, 36000.0, {}, {}}, {2, 18000.0, {}, {}}};
  std::vector<std::thread> threads;
  for (Run& run : runs) {
    threads.emplace_back([&run] {
      std::string text =
          "[host]\nphysical memory = 8G\n[process]\nname = leaky\nimage = leaky.exe\nid = 4242\n"
          "[timeline]\nfree=4G gdi=12000 user=9000 leaky=1000/30\n";
      for (int step = 1; step < 20; ++step) text += "leaky=" + std::to_string(1000 + 10 * step) + "/30\n";
      FakeMachine machine = ParsedHost(text);
      machine.clock = FakeClock::Running;
      Cycle c(std::move(machine));
      c.settings.TestSeconds = run.seconds;
      c.probe.SetTickCount(100000);
      c.state.ForceSample = 1;
      run.taken = SampleOnItsClock(c, 16);
      if (const TrackedProcess* leaky = c.probe.GuiObjectOutlooks()->Find(4242)) run.leaky = leaky->Of(GuiObjectKind::Gdi);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const Run& run : runs) {
    SCOPED_TRACE(testing::Message() << "Test Seconds " << run.seconds);
    const double meanMs =
        std::chrono::duration<double, std::milli>(run.taken.back() - run.taken.front()).count() / 15.0;
    EXPECT_NEAR(meanMs, run.seconds * 1000.0, run.seconds * 5.0) << "mean " << meanMs << " ms between samples";
    ASSERT_TRUE(run.leaky.has_value());
    ASSERT_TRUE(run.leaky->GrowthPerHour.has_value());
    EXPECT_NEAR(*run.leaky->GrowthPerHour, run.growthPerHour, run.growthPerHour * 0.005);
    const double stepsToQuota = (10000.0 - run.leaky->Objects) / 10.0;
    EXPECT_NEAR(static_cast<double>(run.leaky->SecondsToFull.value()), stepsToQuota * run.seconds,
                stepsToQuota * run.seconds * 0.005 + 1.0);
  }
}

}  // namespace
}  // namespace galemetr
