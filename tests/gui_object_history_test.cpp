// Each process's and the session's growth, its time to the limit, the texts that say it, and the history's
// bounds: a table of count series, the identity of a process, the cap, and no allocation once steady.
#include "sampling/gui_object_history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sampling/gui_object_source.h"
#include "tests/allocation_counter.h"

namespace galemetr {
namespace {

// Names processes by id; the counts come to the history directly.
class NamingSource final : public GuiObjectSource {
 public:
  std::map<std::uint32_t, std::string> names;
  int namesRead = 0;
  SessionGuiObjects CountSession() override { return {}; }
  ProcessPass CountProcesses() override { return {}; }
  GuiObjectQuotas ReadQuotas() override { return {}; }
  void ReadImageName(std::uint32_t processId, std::span<char> name) override {
    ++namesRead;
    const std::string found = names.count(processId) ? names[processId] : "";
    const std::size_t length = std::min(found.size(), name.size() - 1);
    std::memcpy(name.data(), found.data(), length);
    name[length] = '\0';
  }
};

std::string Outlook(const char* who, const GuiObjectOutlook& outlook, GuiObjectKind kind) {
  char text[160];
  DescribeOutlook(who, outlook, kind, text);
  return text;
}

std::string FullSoon(const OutlookOwner& owner, GuiObjectKind kind) {
  char text[160];
  DescribeFullSoon(owner.IsSession() ? "" : owner.Process->ImageName.data(), owner.IsSession(), *owner.Outlook,
                   kind, text);
  return text;
}

// --- The fit and forecast of one process, sample by sample ----------------------------------------------------

struct SeriesCase {
  const char* name;
  std::uint32_t intervalMs;
  std::function<std::uint32_t(int)> gdiAt;  // the process's GDI count at sample n, from 0
  int samples;
  GuiObjectQuotas quotas;
  // After the last sample: the growth an hour within [low, high], or none when both are 0.
  double lowGrowth;
  double highGrowth;
  const char* tooltip;  // empty: not checked
};

struct SeriesCaseName {
  std::string operator()(const ::testing::TestParamInfo<SeriesCase>& param) const { return param.param.name; }
};

class ProcessForecast : public ::testing::TestWithParam<SeriesCase> {};

TEST_P(ProcessForecast, FollowsTheCountsOfItsRecentSamples) {
  const SeriesCase& c = GetParam();
  NamingSource names;
  names.names[4242] = "leaky.exe";
  GuiObjectHistory history;
  for (int sample = 0; sample < c.samples; ++sample) {
    const ProcessGuiObjects process{4242, c.gdiAt(sample), 10, true, 7};
    history.Record(static_cast<std::uint32_t>(sample) * c.intervalMs, {std::nullopt, std::nullopt},
                   std::span(&process, 1), c.quotas, names);
  }
  const TrackedProcess* tracked = history.Find(4242);
  ASSERT_NE(tracked, nullptr);
  const GuiObjectOutlook& gdi = tracked->Of(GuiObjectKind::Gdi);
  if (c.highGrowth == 0) {
    EXPECT_FALSE(gdi.GrowthPerHour.has_value()) << *gdi.GrowthPerHour;
    EXPECT_FALSE(gdi.SecondsToFull.has_value());
    EXPECT_FALSE(history.Soonest(GuiObjectKind::Gdi).has_value());
  } else {
    ASSERT_TRUE(gdi.GrowthPerHour.has_value());
    EXPECT_GE(*gdi.GrowthPerHour, c.lowGrowth);
    EXPECT_LE(*gdi.GrowthPerHour, c.highGrowth);
    EXPECT_TRUE(gdi.SecondsToFull.has_value());
  }
  // USER stays at 10: never a forecast.
  EXPECT_FALSE(tracked->Of(GuiObjectKind::User).GrowthPerHour.has_value());
  if (*c.tooltip) {
    EXPECT_EQ(Outlook(tracked->ImageName.data(), gdi, GuiObjectKind::Gdi), c.tooltip);
  }
  EXPECT_EQ(names.namesRead, 1);
}

// A noise that repeats every five samples and sums to 0.
std::uint32_t Noise(int sample) {
  constexpr int kNoise[] = {25, -25, 12, -12, 0};
  return static_cast<std::uint32_t>(kNoise[sample % 5]);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProcessForecast,
    ::testing::Values(
        SeriesCase{"Flat", 2000, [](int) { return 5000u; }, 40, {}, 0, 0, "leaky.exe: 5,000 of 10,000 GDI objects"},
        // One object every 3 seconds, 1,100 below the quota: 3,300 seconds.
        SeriesCase{"Steady", 3000, [](int n) { return 8900u - 39u + n; }, 40, {}, 1199.99, 1200.01,
                   "leaky.exe: 8,900 of 10,000 GDI objects, +1,200 an hour, full in about 55 min"},
        SeriesCase{"Falling", 2000, [](int n) { return 9000u - 3u * n; }, 40, {}, 0, 0, ""},
        // 10 objects every 2 seconds is 18,000 an hour, under a noise of 25 either way.
        SeriesCase{"Noisy", 2000, [](int n) { return 3000u + 10u * n + Noise(n); }, 40, {}, 15000, 21000, ""},
        // A window opened once: 400 objects in one sample, flat before and after, at every place in the window.
        SeriesCase{"OneJumpAtTheNewestSample", 2000, [](int n) { return n < 39 ? 1000u : 1400u; }, 40, {}, 0, 0, ""},
        SeriesCase{"OneJumpInTheMiddle", 2000, [](int n) { return n < 24 ? 1000u : 1400u; }, 40, {}, 0, 0, ""},
        SeriesCase{"OneJumpAtTheOldestSample", 2000, [](int n) { return n < 9 ? 1000u : 1400u; }, 40, {}, 0, 0, ""},
        SeriesCase{"OneSpike", 2000, [](int n) { return n == 30 ? 6000u : 1000u; }, 40, {}, 0, 0, ""},
        SeriesCase{"SteadyThroughOneJump", 2000, [](int n) { return 1000u + 2u * n + (n >= 24 ? 500u : 0u); }, 40,
                   {}, 3599.99, 3600.01, ""},
        // Seven samples are too few; the eighth gives the forecast.
        SeriesCase{"SevenSamples", 2000, [](int n) { return 100u + 5u * n; }, 7, {}, 0, 0, ""},
        SeriesCase{"EightSamples", 2000, [](int n) { return 100u + 5u * n; }, 8, {}, 8999.99, 9000.01, ""},
        // No quota named: 10,000. A quota of 9,000: the same growth, full sooner.
        SeriesCase{"QuotaMissing", 3600, [](int n) { return 9000u - 39u + n; }, 40, {}, 999.99, 1000.01,
                   "leaky.exe: 9,000 of 10,000 GDI objects, +1,000 an hour, full in about 60 min"},
        SeriesCase{"QuotaNamed", 3600, [](int n) { return 8500u - 39u + n; }, 40, {9000, std::nullopt}, 999.99, 1000.01,
                   "leaky.exe: 8,500 of 9,000 GDI objects, +1,000 an hour, full in about 30 min"},
        SeriesCase{"AtItsQuota", 3600, [](int n) { return 9961u + n; }, 40, {}, 999.99, 1000.01,
                   "leaky.exe: 10,000 of 10,000 GDI objects, +1,000 an hour, full now"}),
    SeriesCaseName());

// --- The fit itself: samples in one tick, an even number of slopes, growth under one object an hour ----------

struct FitCase {
  const char* name;
  std::vector<std::uint32_t> ticks;   // milliseconds, oldest first
  std::vector<std::uint32_t> counts;
  std::optional<double> perHour;      // none: no forecast
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

struct FitCaseName {
  std::string operator()(const ::testing::TestParamInfo<FitCase>& param) const { return param.param.name; }
};

class GrowthFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(GrowthFit, GivesTheMedianSlopeOrNothing) {
  const FitCase& c = GetParam();
  const std::optional<double> growth = FitGrowthPerHour(c.ticks, c.counts);
  if (!c.perHour) {
    EXPECT_FALSE(growth.has_value()) << *growth;
    return;
  }
  ASSERT_TRUE(growth.has_value());
  EXPECT_NEAR(*growth, *c.perHour, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GrowthFit,
    ::testing::Values(
        // A clock that stands still: every slope is between two samples of one tick and says nothing.
        FitCase{"OneTickForAll", {500, 500, 500, 500, 500, 500, 500, 500}, {10, 20, 30, 40, 50, 60, 70, 80},
                std::nullopt},
        // Two pairs of the fit lie in one tick, their counts moving: left out, the four others give slopes of
        // 5 and 7 objects a second, twice each; the mean of the middle two, 6 a second, is 21,600 an hour.
        FitCase{"TwoPairsInOneTick", {0, 1000, 2000, 2000, 2000, 2000, 3000, 4000},
                {0, 5, 10, 12, 14, 16, 21, 26}, 21600.0},
        // Eight samples a second apart, lag 2: slopes of 4, 4, 5, 6, 6, 6 objects over 2 s. Six slopes: the mean
        // of the middle two, 5.5 over 2 s, is 9,900 an hour (not 9,000 or 10,800).
        FitCase{"EvenSlopesTwoThenThreeASample", {0, 1000, 2000, 3000, 4000, 5000, 6000, 7000},
                {0, 2, 4, 6, 9, 12, 15, 18}, 9900.0},
        // Ten samples, lag 2, eight slopes: 4, 4, 4, 5, 6, 6, 6, 6 over 2 s; the middle two, 5 and 6.
        FitCase{"EvenSlopesOfTen", {0, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000},
                {0, 2, 4, 6, 8, 11, 14, 17, 20, 23}, 9900.0},
        // Nine samples, lag 2, seven slopes 4, 4, 4, 5, 6, 6, 6: the middle one, 5 over 2 s.
        FitCase{"OddSlopes", {0, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000},
                {0, 2, 4, 6, 8, 11, 14, 17, 20}, 9000.0},
        // After a sleep, samples hours apart: one object every 4,000,000 ms is 0.9 an hour, under one: none;
        // one every 3,000,000 ms is 1.2 an hour.
        FitCase{"UnderOneAnHour", {0, 4000000, 8000000, 12000000, 16000000, 20000000, 24000000, 28000000},
                {100, 101, 102, 103, 104, 105, 106, 107}, std::nullopt},
        FitCase{"OverOneAnHour", {0, 3000000, 6000000, 9000000, 12000000, 15000000, 18000000, 21000000},
                {100, 101, 102, 103, 104, 105, 106, 107}, 1.2}),
    FitCaseName());

// A described clock that stands still while a process grows fast near its quota: no growth, no "full now",
// and the forecast raises no alarm.
TEST(GrowthFit, SamplesInOneTickGiveNoForecastAndNoAlarm) {
  NamingSource names;
  GuiObjectHistory history;
  for (std::uint32_t n = 0; n < 40; ++n) {
    const ProcessGuiObjects process{4242, 9900u + 2u * n, 10, true, 7};
    history.Record(123456, {15000u + 50u * n, std::nullopt}, std::span(&process, 1), {}, names);
  }
  const TrackedProcess* tracked = history.Find(4242);
  ASSERT_NE(tracked, nullptr);
  EXPECT_FALSE(tracked->Of(GuiObjectKind::Gdi).GrowthPerHour.has_value());
  EXPECT_FALSE(tracked->Of(GuiObjectKind::Gdi).SecondsToFull.has_value());
  ASSERT_NE(history.Session(GuiObjectKind::Gdi), nullptr);
  EXPECT_FALSE(history.Session(GuiObjectKind::Gdi)->SecondsToFull.has_value());
  EXPECT_FALSE(AnyFullSoon(history, GuiObjectKind::Gdi));
}

// --- Who a process is ------------------------------------------------------------------------------------------

struct Sampler {
  NamingSource names;
  GuiObjectHistory history;
  std::uint32_t tick = 0;
  void Sample(const std::vector<ProcessGuiObjects>& processes, std::optional<std::uint32_t> sessionGdi = std::nullopt) {
    history.Record(tick, {sessionGdi, std::nullopt}, processes, {}, names);
    tick += 2000;
  }
};

TEST(ProcessIdentity, ARestartedProcessAndAReusedIdStartAHistoryOfTheirOwn) {
  Sampler s;
  s.names.names = {{10, "editor.exe"}, {20, "editor.exe"}};
  for (int n = 0; n < 20; ++n) s.Sample({{10, 9000u + 10u * n, 5, true, 1}});
  ASSERT_TRUE(s.history.Find(10)->Of(GuiObjectKind::Gdi).GrowthPerHour.has_value());

  // Restarted: the old id is gone, the new one has seven samples, too few.
  for (int n = 0; n < 7; ++n) s.Sample({{20, 100u + 10u * n, 5, true, 2}});
  EXPECT_EQ(s.history.Find(10), nullptr);
  ASSERT_NE(s.history.Find(20), nullptr);
  EXPECT_FALSE(s.history.Find(20)->Of(GuiObjectKind::Gdi).GrowthPerHour.has_value());
  EXPECT_EQ(s.history.Processes().size(), 1u);

  // The id 20 given to another image: a new name, and its fall from the old one's count is no fall.
  s.names.names[20] = "viewer.exe";
  for (int n = 0; n < 8; ++n) s.Sample({{20, 50u + 10u * n, 5, true, 3}});
  const TrackedProcess* reused = s.history.Find(20);
  ASSERT_NE(reused, nullptr);
  EXPECT_STREQ(reused->ImageName.data(), "viewer.exe");
  ASSERT_TRUE(reused->Of(GuiObjectKind::Gdi).GrowthPerHour.has_value());
  EXPECT_NEAR(*reused->Of(GuiObjectKind::Gdi).GrowthPerHour, 18000, 0.01);
  EXPECT_EQ(s.names.namesRead, 3);
}

TEST(ProcessIdentity, OnlyProcessesHoldingObjectsAreTrackedAndEndedOnesAreDropped) {
  Sampler s;
  s.Sample({{1, 0, 0, true, 1}, {2, 3, 0, true, 1}, {3, 0, 4, true, 1}, {4, 9, 9, false, 1}});
  EXPECT_EQ(s.history.Find(1), nullptr);  // holds nothing
  EXPECT_NE(s.history.Find(2), nullptr);
  EXPECT_NE(s.history.Find(3), nullptr);
  EXPECT_EQ(s.history.Find(4), nullptr);  // not counted
  s.Sample({{3, 0, 4, true, 1}, {1, 0, 1, true, 1}});
  EXPECT_EQ(s.history.Find(2), nullptr);
  EXPECT_NE(s.history.Find(3), nullptr);
  EXPECT_NE(s.history.Find(1), nullptr);
  EXPECT_EQ(s.history.Processes().size(), 2u);
}

TEST(ProcessIdentity, TheCapHoldsAndANewcomerWaitsForAPlace) {
  Sampler s;
  std::vector<ProcessGuiObjects> processes;
  for (std::uint32_t id = 1; id <= kMaxTrackedProcesses + 1; ++id) processes.push_back({id * 4, 1, 1, true, 1});
  s.Sample(processes);
  EXPECT_EQ(s.history.Processes().size(), 2048u);
  EXPECT_EQ(s.history.Find((kMaxTrackedProcesses + 1) * 4), nullptr);
  // Every tracked id is found where the index says, after drops from the middle of the table.
  processes.erase(processes.begin() + 100, processes.begin() + 600);
  s.Sample(processes);
  EXPECT_EQ(s.history.Processes().size(), 1549u);
  for (const ProcessGuiObjects& process : processes) {
    ASSERT_NE(s.history.Find(process.ProcessId), nullptr) << process.ProcessId;
    EXPECT_EQ(s.history.Find(process.ProcessId)->ProcessId, process.ProcessId);
  }
  EXPECT_EQ(s.history.Find(101 * 4), nullptr);
}

// --- The session, the soonest and the order of the window -----------------------------------------------------

TEST(SessionForecast, TheSessionIsSoonestWhenItsLimitIsTighter) {
  Sampler s;
  s.names.names[8] = "busy.exe";
  // The session gains 100 objects every 2 seconds, 5,536 below its table: 111 seconds. The process gains 1
  // every 2 seconds, 1,000 below its quota: 2,000 seconds.
  for (int n = 0; n < 32; ++n) s.Sample({{8, 8969u + n, 5, true, 1}}, 56900u + 100u * n);
  const std::optional<OutlookOwner> soonest = s.history.Soonest(GuiObjectKind::Gdi);
  ASSERT_TRUE(soonest.has_value());
  EXPECT_TRUE(soonest->IsSession());
  EXPECT_EQ(soonest->Outlook->SecondsToFull, 111u);
  EXPECT_EQ(FullSoon(*soonest, GuiObjectKind::Gdi), "The session will reach its GDI limit in about 2 min");
  const std::optional<OutlookOwner> most = s.history.MostLoaded(GuiObjectKind::Gdi);
  ASSERT_TRUE(most.has_value());
  EXPECT_STREQ(most->Process->ImageName.data(), "busy.exe");
  EXPECT_EQ(most->Outlook->SecondsToFull, 2000u);
  EXPECT_EQ(FullSoon(*most, GuiObjectKind::Gdi), "busy.exe will reach its GDI quota in about 33 min");
}

TEST(ProcessList, SoonestFirstThenTheHighestShareThenTheId) {
  Sampler s;
  for (int n = 0; n < 10; ++n) {
    s.Sample({{40, 9000, 0, true, 1},           // the highest share, flat
              {12, 2000, 100u + 20u * n, true, 1},  // USER growing fast: the soonest
              {16, 8000u + 2u * n, 0, true, 1},     // GDI growing slowly
              {20, 500, 500, true, 1},
              {24, 500, 500, true, 1}});
  }
  std::vector<TrackedProcess> rows(s.history.Processes().begin(), s.history.Processes().end());
  std::sort(rows.begin(), rows.end(), ComesFirstInProcessList);
  std::vector<std::uint32_t> order;
  for (const TrackedProcess& row : rows) order.push_back(row.ProcessId);
  EXPECT_EQ(order, (std::vector<std::uint32_t>{12, 16, 40, 20, 24}));
  EXPECT_EQ(LeadingKind(rows[0]), GuiObjectKind::User);
  EXPECT_EQ(LeadingKind(rows[1]), GuiObjectKind::Gdi);
}

// --- Words and the alarm's rule --------------------------------------------------------------------------------

TEST(ForecastWords, TimeToFullAtEachUnitsEdges) {
  const std::pair<std::uint32_t, const char*> cases[] = {
      {0, "now"},           {29, "under a minute"}, {30, "about 1 min"},   {720, "about 12 min"},
      {3300, "about 55 min"}, {7169, "about 119 min"}, {7170, "about 2 h"}, {170999, "about 47 h"},
      {171000, "about 2 days"}, {172800, "about 2 days"}};
  for (const auto& [seconds, words] : cases) {
    char text[32];
    DescribeTimeToFull(seconds, text);
    EXPECT_STREQ(text, words) << seconds;
  }
}

TEST(ForecastWords, BalloonNamesTheProcessAndItsQuota) {
  const GuiObjectOutlook outlook{9700, 10000, 1500.0, 720};
  TrackedProcess leaky;
  std::strcpy(leaky.ImageName.data(), "leaky.exe");
  EXPECT_EQ(FullSoon({&leaky, &outlook}, GuiObjectKind::Gdi), "leaky.exe will reach its GDI quota in about 12 min");
  EXPECT_EQ(FullSoon({&leaky, &outlook}, GuiObjectKind::User),
            "leaky.exe will reach its USER quota in about 12 min");
  const GuiObjectOutlook none{9700, 10000, std::nullopt, std::nullopt};
  EXPECT_EQ(FullSoon({&leaky, &none}, GuiObjectKind::Gdi), "");
}

TEST(ForecastWords, TheAlarmsFifteenMinutesAtTheBoundary) {
  EXPECT_TRUE(IsFullSoon({9000, 10000, 4000.0, 900}));
  EXPECT_FALSE(IsFullSoon({9000, 10000, 3996.0, 901}));
  EXPECT_TRUE(IsFullSoon({10000, 10000, 10.0, 0}));
  EXPECT_FALSE(IsFullSoon({9999, 10000, std::nullopt, std::nullopt}));
}

// --- Bounds --------------------------------------------------------------------------------------------------

// The room: a desktop's 256 from the start, doubled when full (at 256 and one past), never beyond the cap.
TEST(GuiObjectHistoryCost, TheRoomGrowsInDoublingStepsUpToTheCap) {
  struct Case {
    std::uint32_t processes;
    std::size_t room;
  };
  for (const Case& c : {Case{0, 256}, Case{256, 256}, Case{257, 512}, Case{1025, 2048}, Case{2049, 2048}}) {
    SCOPED_TRACE(c.processes);
    Sampler s;
    std::vector<ProcessGuiObjects> processes;
    for (std::uint32_t id = 1; id <= c.processes; ++id) processes.push_back({id * 4, 1, 1, true, 1});
    s.Sample(processes);
    EXPECT_EQ(s.history.TrackedRoom(), c.room);
    EXPECT_EQ(s.history.Processes().size(), std::min<std::size_t>(c.processes, 2048));
  }
}

TEST(GuiObjectHistoryCost, ASteadySetOfProcessesAllocatesNothing) {
  Sampler s;
  std::vector<ProcessGuiObjects> processes;
  for (std::uint32_t id = 1; id <= 300; ++id) processes.push_back({id * 4, id % 50, id % 30, true, id});
  for (int n = 0; n < 3; ++n) s.Sample(processes, 12000);
  const std::uint64_t before = test::AllocationCount();
  for (int n = 0; n < 40; ++n) {
    for (ProcessGuiObjects& process : processes) process.GdiObjects += process.ProcessId % 3;
    s.Sample(processes, 12000u + n);
  }
  EXPECT_EQ(test::AllocationCount(), before);
  EXPECT_TRUE(s.history.Soonest(GuiObjectKind::Gdi).has_value());
}

}  // namespace
}  // namespace galemetr
