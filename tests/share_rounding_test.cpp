// One rounding rule for a share of a limit wherever it is shown: the bars' (100 less the whole percent free, so
// rounded up), read through the text of each view on a described machine of today; and the session's cell of the
// processes' window names the kind of which it holds the larger share.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "display/notification_text.h"
#include "display/process_list.h"
#include "metrics/galemetr_metrics.h"
#include "sampling/gui_object_history.h"
#include "tests/described_host_cycle.h"

namespace galemetr {
namespace {

using test::ParsedHost;
using Cycle = test::DescribedHostCycle;

// leaky.exe holds `gdi` of its 10,000 GDI objects; the session's 9,000 of 65,536 (14 %) is the looser limit.
std::string Holding(std::uint32_t gdi) {
  return "[host]\nphysical memory = 16G\npage file = 4G\n"
         "[process]\nname = leaky\nimage = leaky.exe\nid = 4242\n"
         "[timeline]\nfree=8G gdi=9000 user=900 leaky=" + std::to_string(gdi) + "/30\n";
}

std::string UsedRatioLine(const std::string& text, const std::string& resource) {
  std::istringstream in(text);
  const std::string start = "galemetr_used_ratio{resource=\"" + resource + "\"} ";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(start, 0) == 0) return line.substr(start.size());
  }
  return "";
}

TEST(ShareRounding, EveryViewReadsTheBarsFigure) {
  struct Case {
    std::uint32_t objects;  // of 10,000
    const char* cell;
    const wchar_t* tipPart;
    const wchar_t* balloon;
    const char* ratio;
  };
  const Case cases[] = {
      {7000, "70% GDI", L"GDI 70%", L"GDI 70% used (leaky.exe: 7,000 of 10,000 GDI objects)", "0.7"},
      {7040, "71% GDI", L"GDI 71%", L"GDI 71% used (leaky.exe: 7,040 of 10,000 GDI objects)", "0.71"},
      {7050, "71% GDI", L"GDI 71%", L"GDI 71% used (leaky.exe: 7,050 of 10,000 GDI objects)", "0.71"},
      {7100, "71% GDI", L"GDI 71%", L"GDI 71% used (leaky.exe: 7,100 of 10,000 GDI objects)", "0.71"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.objects);
    Cycle cycle(ParsedHost(Holding(c.objects)));
    cycle.SampleAt(10000);
    EXPECT_EQ(cycle.state.GdiPercent, std::stoi(c.cell)) << "the bar";

    const GuiObjectHistory* history = cycle.probe.GuiObjectOutlooks();
    ASSERT_NE(history, nullptr);
    std::vector<const TrackedProcess*> order;
    ProcessListText list;
    BuildProcessList(*history, order, list);
    ASSERT_EQ(list.shown, 1u);
    EXPECT_STREQ(list.rows[0].columns[4].data(), c.cell) << "the processes' window";

    const std::wstring tip(TrayTipText(cycle.state).View());
    EXPECT_NE(tip.find(c.tipPart), std::wstring::npos) << "the tray's tooltip: " << std::string(tip.begin(), tip.end());

    AlarmOnsets gdi;
    gdi.Started[static_cast<int>(ResourceKind::Gdi)] = true;
    EXPECT_EQ(std::wstring(BalloonTextFor(gdi, cycle.state, &cycle.probe).Text.View()), c.balloon);

    ExpositionText text(kMetricsTextCapacity);
    WriteMetrics(MetricsFigures{cycle.state, cycle.settings, "1.3", 1.0}, text);
    EXPECT_EQ(UsedRatioLine(std::string(text.Text()), "gdi"), c.ratio) << "the metrics";
  }
}

// The session is one limit for both kinds: its cell names the larger share, not the kind that grows.
TEST(ShareRounding, TheSessionsCellNamesItsLargerShare) {
  struct Case {
    const char* name;
    std::uint32_t gdi, user;  // at the last sample
    bool gdiGrows, userGrows;  // three objects a sample
    const char* cell;
  };
  const Case cases[] = {
      {"GDI larger, USER growing", 40000, 9000, false, true, "62% GDI"},
      {"USER larger, GDI growing", 9000, 40000, true, false, "62% USER"},
      {"equal shares: GDI", 20000, 20000, true, true, "31% GDI"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = "[host]\nphysical memory = 16G\n[timeline]\n";
    for (std::uint32_t sample = 0; sample < 12; ++sample) {
      const std::uint32_t back = 11 - sample;
      text += "free=8G gdi=" + std::to_string(c.gdi - (c.gdiGrows ? 3 * back : 0)) +
              " user=" + std::to_string(c.user - (c.userGrows ? 3 * back : 0)) + "\n";
    }
    Cycle cycle(ParsedHost(text));
    for (std::uint32_t sample = 0; sample < 12; ++sample) cycle.SampleAt(10000 + 2000 * sample);
    std::vector<const TrackedProcess*> order;
    ProcessListText list;
    BuildProcessList(*cycle.probe.GuiObjectOutlooks(), order, list);
    EXPECT_STREQ(list.session.columns[4].data(), c.cell);
  }
}

}  // namespace
}  // namespace galemetr
