// Tests of the GUI object figures of the metrics file, taken from a described machine of today through the
// probe and the sampling cycle: the session, the most loaded and the soonest-full process, a platform that
// cannot count, and the lines they give.
#include "metrics/gui_object_figures.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/described_host_cycle.h"

namespace galemetr {
namespace {

using test::ParsedHost;
using Cycle = test::DescribedHostCycle;

// One sample every 3.6 seconds after those taken: a process that gains one object a sample grows by 1,000 an hour.
void Samples(Cycle& c, int count) {
  for (int i = 0; i < count; ++i) c.SampleAt(10000 + 3600 * static_cast<std::uint32_t>(c.state.SamplesTaken));
}

// leaky.exe (4242) gains a GDI object a sample from `first`, twin.exe the same when it has an id; explorer.exe
// (1000) holds the most USER objects and grows nothing.
std::string Machine(std::uint32_t first, int steps, std::uint32_t twinId = 0) {
  const bool twin = twinId != 0;
  std::string text =
      "[host]\nphysical memory = 16G\npage file = 4G\n"
      "[process]\nname = leaky\nimage = leaky.exe\nid = 4242\n"
      "[process]\nname = shell\nimage = explorer.exe\nid = 1000\n";
  if (twin) text += "[process]\nname = twin\nimage = twin.exe\nid = " + std::to_string(twinId) + "\n";
  const auto step = [&](std::uint32_t count) {
    const std::string n = std::to_string(count);
    return "leaky=" + n + "/30" + (twin ? " twin=" + n + "/30" : std::string()) + "\n";
  };
  text += "[timeline]\nfree=8G gdi=12000 user=9000 shell=900/400 " + step(first);
  for (int i = 1; i < steps; ++i) text += step(first + i);
  return text;
}

TEST(GuiObjectFigures, TheSessionTheMostLoadedAndTheSoonestFullProcessOfEachKind) {
  Cycle c(ParsedHost(Machine(8861, 40)));
  Samples(c, 39);
  const auto figures = GuiObjectFiguresOf(c.state, c.probe);
  ASSERT_TRUE(figures[0].has_value());
  const GuiObjectFigures& gdi = *figures[0];
  EXPECT_EQ(gdi.SessionObjects, 12000u);
  EXPECT_EQ(gdi.SessionLimit, 65536u);
  EXPECT_FALSE(gdi.SessionFullSeconds.has_value()) << "the session does not grow";
  ASSERT_TRUE(gdi.MostLoaded.has_value());
  EXPECT_EQ(gdi.MostLoaded->Process.ProcessId, 4242u);
  EXPECT_EQ(gdi.MostLoaded->Process.ImageName, "leaky.exe");
  EXPECT_EQ(gdi.MostLoaded->Objects, 8899u);
  EXPECT_EQ(gdi.MostLoaded->Quota, 10000u);
  ASSERT_TRUE(gdi.SoonestFull.has_value());
  EXPECT_EQ(gdi.SoonestFull->Process.ImageName, "leaky.exe");
  EXPECT_EQ(gdi.SoonestFull->Seconds, 3964u);  // 1,101 objects at 3.6 seconds each

  ASSERT_TRUE(figures[1].has_value());
  const GuiObjectFigures& user = *figures[1];
  EXPECT_EQ(user.SessionObjects, 9000u);
  ASSERT_TRUE(user.MostLoaded.has_value());
  EXPECT_EQ(user.MostLoaded->Process.ImageName, "explorer.exe");
  EXPECT_EQ(user.MostLoaded->Objects, 400u);
  EXPECT_FALSE(user.SoonestFull.has_value()) << "no process grows its USER objects";

  ExpositionText text(kMetricsTextCapacity);
  WriteMetrics({c.state, c.settings, "1.3", 1.0, figures}, text);
  std::vector<std::string> info;
  std::istringstream lines{std::string(text.Text())};
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("galemetr_process_info{") || line.starts_with("galemetr_process_gui_objects_full_seconds{"))
      info.push_back(line);
  }
  EXPECT_EQ(info, (std::vector<std::string>{
                      "galemetr_process_gui_objects_full_seconds{kind=\"gdi\"} 3964",
                      "galemetr_process_info{kind=\"gdi\",role=\"most_loaded\",process=\"leaky.exe\",pid=\"4242\"} 1",
                      "galemetr_process_info{kind=\"gdi\",role=\"soonest_full\",process=\"leaky.exe\",pid=\"4242\"} 1",
                      "galemetr_process_info{kind=\"user\",role=\"most_loaded\",process=\"explorer.exe\",pid=\"1000\"} 1",
                  }));
}

TEST(GuiObjectFigures, OfTwoEquallySoonTheLowerIdAndBeforeAForecastNone) {
  for (const auto& [twinId, soonest] : {std::pair{4100u, 4100u}, std::pair{5000u, 4242u}}) {
    SCOPED_TRACE(twinId);
    Cycle c(ParsedHost(Machine(8000, 40, twinId)));
    Samples(c, 3);  // too few samples for a forecast
    auto figures = GuiObjectFiguresOf(c.state, c.probe);
    ASSERT_TRUE(figures[0].has_value());
    EXPECT_FALSE(figures[0]->SoonestFull.has_value());
    Samples(c, 20);
    figures = GuiObjectFiguresOf(c.state, c.probe);
    ASSERT_TRUE(figures[0] && figures[0]->SoonestFull);
    EXPECT_EQ(figures[0]->SoonestFull->Process.ProcessId, soonest);
  }
}

// Of two processes with equal shares, the metrics' most_loaded names the first one tracked (first.exe, found
// before second.exe in the first pass, and of the higher id), and keeps naming it from sample to sample: also
// after a process tracked before both ends and the table fills its place.
TEST(GuiObjectFigures, OfTwoEquallyLoadedTheFirstTrackedIsNamedFromSampleToSample) {
  Cycle c(ParsedHost("[host]\nphysical memory = 16G\npage file = 4G\n"
                     "[process]\nname = early\nimage = early.exe\nid = 50\n"
                     "[process]\nname = first\nimage = first.exe\nid = 900\n"
                     "[process]\nname = second\nimage = second.exe\nid = 300\n"
                     "[timeline]\nfree=8G gdi=12000 user=9000 early=100/100 first=5000/200 second=5000/200 repeat=4\n"
                     "early=end repeat=6\n"));
  for (int sample = 0; sample < 10; ++sample) {
    SCOPED_TRACE(sample);
    Samples(c, 1);
    const auto figures = GuiObjectFiguresOf(c.state, c.probe);
    ASSERT_TRUE(figures[0] && figures[0]->MostLoaded);
    EXPECT_EQ(figures[0]->MostLoaded->Process.ImageName, "first.exe");
    EXPECT_EQ(figures[0]->MostLoaded->Process.ProcessId, 900u);
    ASSERT_TRUE(figures[1] && figures[1]->MostLoaded);
    EXPECT_EQ(figures[1]->MostLoaded->Process.ImageName, "first.exe");
  }
  EXPECT_EQ(c.probe.GuiObjectOutlooks()->Processes().size(), 2u) << "early.exe has ended";
}

TEST(GuiObjectFigures, APlatformThatCannotCountGivesNone) {
  Cycle host(ParsedHost("[host]\nphysical memory = 8G\ngui objects = not counted\n[process]\nname = a\nimage = a.exe\n"
                    "id = 8\n[timeline]\nfree=2G gdi=100 user=100 a=10/10\n"));
  Samples(host, 2);
  EXPECT_FALSE(GuiObjectFiguresOf(host.state, host.probe)[0].has_value());
  EXPECT_FALSE(GuiObjectFiguresOf(host.state, host.probe)[1].has_value());
}

}  // namespace
}  // namespace galemetr
