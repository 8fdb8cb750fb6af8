// One figure of a described machine of today in every place a user reads it: the row's tooltip, the "GUI Objects
// by Process" window, the balloon and the metrics file. A USER quota unlike the GDI quota, a balloon by share
// while the quota is hours away, GDI counted and USER not, counting that stops after it counted, and the growth
// rounded alike in the tooltip and the window.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "display/notification_text.h"
#include "display/process_list.h"
#include "metrics/galemetr_metrics.h"
#include "metrics/gui_object_figures.h"
#include "sampling/gui_object_history.h"
#include "tests/described_host_cycle.h"

namespace galemetr {
namespace {

using test::ParsedHost;
using Cycle = test::DescribedHostCycle;

// grower.exe (4242) with its GDI and USER counts at each step, beside a flat explorer.exe (1000); the session
// holds 12,000 GDI and 9,000 USER objects.
std::string Grower(const std::string& hostLines, const std::vector<std::string>& growerCounts) {
  std::string text = "[host]\nphysical memory = 16G\npage file = 4G\n" + hostLines +
                     "[process]\nname = grower\nimage = grower.exe\nid = 4242\n"
                     "[process]\nname = shell\nimage = explorer.exe\nid = 1000\n"
                     "[timeline]\nfree=8G gdi=12000 user=9000 shell=900/400 grower=" + growerCounts[0] + "\n";
  for (std::size_t step = 1; step < growerCounts.size(); ++step) text += "grower=" + growerCounts[step] + "\n";
  return text;
}

// 40 steps whose GDI/USER counts are `gdiAt(n)`/`userAt(n)`.
template <typename GdiAt, typename UserAt>
std::vector<std::string> Steps(GdiAt gdiAt, UserAt userAt) {
  std::vector<std::string> steps;
  for (std::uint32_t n = 0; n < 40; ++n) steps.push_back(std::to_string(gdiAt(n)) + "/" + std::to_string(userAt(n)));
  return steps;
}

void SampleEvery(Cycle& c, std::uint32_t intervalMs, int samples) {
  for (int n = 0; n < samples; ++n) c.SampleAt(10000 + intervalMs * static_cast<std::uint32_t>(n));
}

std::string Tooltip(Cycle& c, ResourceKind kind) {
  const GuiLimitReport* report = c.probe.LimitThatBites(kind);
  if (!report) return "(none)";
  char text[160];
  DescribeGuiLimit(*report, kind == ResourceKind::Gdi ? GuiObjectKind::Gdi : GuiObjectKind::User, text);
  return text;
}

std::vector<std::string> Columns(const ProcessRowText& row) {
  std::vector<std::string> columns;
  for (const auto& column : row.columns) columns.emplace_back(column.data());
  return columns;
}

ProcessListText Window(Cycle& c) {
  std::vector<const TrackedProcess*> order;
  order.reserve(kMaxTrackedProcesses);
  ProcessListText list;
  BuildProcessList(*c.probe.GuiObjectOutlooks(), order, list);
  return list;
}

std::wstring BalloonLine(Cycle& c, ResourceKind kind) {
  FixedText<kBalloonTextCapacity> text;
  AppendBalloonLine(text, kind, c.state, &c.probe);
  return std::wstring(text.View());
}

std::string Metrics(Cycle& c) {
  MetricsFigures figures{c.state, c.settings, "1.3", 0, GuiObjectFiguresOf(c.state, c.probe)};
  ExpositionText text(kMetricsTextCapacity);
  WriteMetrics(figures, text);
  return std::string(text.Text());
}

// The sample lines of the metrics text, without HELP and TYPE, that hold `part`.
std::vector<std::string> LinesWith(const std::string& metrics, const std::string& part) {
  std::vector<std::string> lines;
  std::istringstream in(metrics);
  for (std::string line; std::getline(in, line);) {
    if (line[0] != '#' && line.find(part) != std::string::npos) lines.push_back(line);
  }
  return lines;
}

// GDI quota 10,000, USER quota 5,000: grower.exe at 4,000 USER objects gaining 1,000 an hour holds 80 % of its
// USER quota and reaches it in an hour (against 10,000 it would be 40 % and six hours).
TEST(HostOutlookPlaces, AUserQuotaUnlikeTheGdiQuotaIsTheOneUserObjectsAreMeasuredAgainst) {
  Cycle c(ParsedHost(Grower("gdi quota = 10000\nuser quota = 5000\n",
                            Steps([](std::uint32_t) { return 30u; }, [](std::uint32_t n) { return 3961u + n; }))));
  SampleEvery(c, 3600, 40);
  EXPECT_EQ(c.state.UserPercent, 80);
  EXPECT_EQ(c.state.UserFreeBytes, 1000);
  EXPECT_EQ(Tooltip(c, ResourceKind::User),
            "grower.exe: 4,000 of 5,000 USER objects, +1,000 an hour, full in about 60 min");
  const ProcessListText list = Window(c);
  ASSERT_GE(list.shown, 1u);
  EXPECT_EQ(Columns(list.rows[0]),
            (std::vector<std::string>{"grower.exe", "4242", "30", "4,000", "80% USER", "+1,000", "about 60 min"}));
  EXPECT_EQ(BalloonLine(c, ResourceKind::User),
            L"User 80% used (grower.exe: 4,000 of 5,000 USER objects, +1,000 an hour, full in about 60 min)");
  const std::string metrics = Metrics(c);
  EXPECT_EQ(LinesWith(metrics, "galemetr_process_gui_objects_quota{"),
            (std::vector<std::string>{"galemetr_process_gui_objects_quota{kind=\"gdi\"} 10000",
                                      "galemetr_process_gui_objects_quota{kind=\"user\"} 5000"}));
  EXPECT_EQ(LinesWith(metrics, "galemetr_process_gui_objects_max{kind=\"user\"}"),
            std::vector<std::string>{"galemetr_process_gui_objects_max{kind=\"user\"} 4000"});
  EXPECT_EQ(LinesWith(metrics, "galemetr_process_gui_objects_full_seconds{"),
            std::vector<std::string>{"galemetr_process_gui_objects_full_seconds{kind=\"user\"} 3600"});
  EXPECT_EQ(LinesWith(metrics, "galemetr_used_ratio{resource=\"user\"}"),
            std::vector<std::string>{"galemetr_used_ratio{resource=\"user\"} 0.8"});
}

// GDI at 85 % over a threshold of 80 %, grower.exe gaining 500 an hour, 1,500 short of its quota: three hours
// away. The balloon speaks of the share and the limit that bites, not of a forecast hours away.
TEST(HostOutlookPlaces, ABalloonByShareWhileTheQuotaIsHoursAwayNamesTheShareAndTheLimit) {
  Cycle c(ParsedHost(Grower("", Steps([](std::uint32_t n) { return 8461u + n; }, [](std::uint32_t) { return 30u; }))));
  c.settings.GdiHeapAlarm = 80;
  SampleEvery(c, 7200, 40);
  EXPECT_EQ(c.state.GdiPercent, 85);
  EXPECT_EQ(c.state.GdiFullSoon, 0);
  EXPECT_EQ(c.state.AlarmActive, 1);
  EXPECT_EQ(BalloonLine(c, ResourceKind::Gdi),
            L"GDI 85% used (grower.exe: 8,500 of 10,000 GDI objects, +500 an hour, full in about 3 h)");
}

// The row's tooltip and the window's Growth column round the growth alike: one object every 3,001 ms is
// 1,199.6 an hour, shown as +1,200 in both (not +1,199).
TEST(HostOutlookPlaces, TheGrowthColumnRoundsAsTheTooltipDoes) {
  Cycle c(ParsedHost(Grower("", Steps([](std::uint32_t n) { return 8861u + n; }, [](std::uint32_t) { return 30u; }))));
  SampleEvery(c, 3001, 40);
  const TrackedProcess* grower = c.probe.GuiObjectOutlooks()->Find(4242);
  ASSERT_NE(grower, nullptr);
  EXPECT_NEAR(*grower->Of(GuiObjectKind::Gdi).GrowthPerHour, 1199.6001, 0.0001);
  // 1,100 short at 1,199.6 an hour: 3,301.1 s, up to 3,302 s, about 55 min.
  EXPECT_EQ(Tooltip(c, ResourceKind::Gdi),
            "grower.exe: 8,900 of 10,000 GDI objects, +1,200 an hour, full in about 55 min");
  const ProcessListText list = Window(c);
  ASSERT_GE(list.shown, 1u);
  EXPECT_EQ(Columns(list.rows[0]),
            (std::vector<std::string>{"grower.exe", "4242", "8,900", "30", "89% GDI", "+1,200", "about 55 min"}));
}

// GDI counted and USER not: the metrics file holds only GDI's GUI object series, and no USER row.
TEST(HostOutlookPlaces, GdiCountedAndUserNotGivesOnlyGdiSeries) {
  Cycle c(ParsedHost(Grower("", Steps([](std::uint32_t n) { return 8861u + n; }, [](std::uint32_t) { return 30u; }))));
  SampleEvery(c, 3600, 40);
  ASSERT_EQ(c.state.GdiMeasured, 1);
  c.state.UserMeasured = 0;
  const std::string metrics = Metrics(c);
  EXPECT_TRUE(LinesWith(metrics, "kind=\"user\"").empty()) << metrics;
  EXPECT_TRUE(LinesWith(metrics, "galemetr_used_ratio{resource=\"user\"}").empty());
  EXPECT_EQ(LinesWith(metrics, "kind=\"gdi\""),
            (std::vector<std::string>{
                "galemetr_session_gui_objects{kind=\"gdi\"} 12000",
                "galemetr_session_gui_objects_limit{kind=\"gdi\"} 65536",
                "galemetr_process_gui_objects_max{kind=\"gdi\"} 8900",
                "galemetr_process_gui_objects_quota{kind=\"gdi\"} 10000",
                "galemetr_process_gui_objects_full_seconds{kind=\"gdi\"} 3960",
                "galemetr_process_info{kind=\"gdi\",role=\"most_loaded\",process=\"grower.exe\",pid=\"4242\"} 1",
                "galemetr_process_info{kind=\"gdi\",role=\"soonest_full\",process=\"grower.exe\",pid=\"4242\"} 1"}));
}

// The platform counted, then its pass over the processes stops counting: nothing of the last pass stays in
// the window, the metrics file or the row's tooltip.
TEST(HostOutlookPlaces, CountingThatStopsAfterItCountedLeavesNothingStale) {
  Cycle c(ParsedHost(Grower("", Steps([](std::uint32_t n) { return 8861u + n; }, [](std::uint32_t) { return 30u; }))));
  SampleEvery(c, 3600, 20);
  ASSERT_EQ(Window(c).total, 2u);
  ASSERT_FALSE(LinesWith(Metrics(c), "galemetr_session_gui_objects{").empty());

  c.probe.Machine().host->countsGuiObjects = false;
  c.SampleAt(10000 + 3600 * 20);
  EXPECT_EQ(c.state.GdiMeasured, 0);
  EXPECT_EQ(c.state.UserMeasured, 0);
  EXPECT_EQ(Tooltip(c, ResourceKind::Gdi), "(none)");
  EXPECT_EQ(Tooltip(c, ResourceKind::User), "(none)");
  const ProcessListText list = Window(c);
  EXPECT_EQ(Columns(list.session), std::vector<std::string>(7, "")) << "no session row";
  EXPECT_EQ(list.total, 0u);
  EXPECT_EQ(c.probe.GuiObjectOutlooks()->Session(GuiObjectKind::Gdi), nullptr);
  const std::string metrics = Metrics(c);
  EXPECT_TRUE(LinesWith(metrics, "galemetr_session_gui_objects").empty()) << metrics;
  EXPECT_TRUE(LinesWith(metrics, "galemetr_process_").empty()) << metrics;
}

}  // namespace
}  // namespace galemetr
