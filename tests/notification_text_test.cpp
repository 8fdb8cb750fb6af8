// Tests of what the notification area says: the tooltip's line of figures, the balloon's rule over a run of
// samples, and the balloon's words.
#include "display/notification_text.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sampling/fake_probe.h"
#include "sampling/probe_procedures.h"
#include "sampling/sampling_cycle.h"
#include "sampling/scenario_file.h"
#include "tests/described_host_cycle.h"

namespace galemetr {
namespace {

// The host after its discovery: three rows, GDI and USER measured unless a case says otherwise.
ResourceState Host() {
  // DiscoveryPending is not set here, and the tests rely on it being clear: while it is set, the
  // tip is empty.
  ResourceState state;
  state.IsModernHost = 1;
  state.GdiMeasured = 1;
  state.UserMeasured = 1;
  state.MemoryPercent = 23;
  // 22,981 MB written in KB, 23,532,544, so the division by 1,024 comes out whole.
  state.FreeMemoryKB = 22981 * 1024;
  state.GdiPercent = 12;
  state.UserPercent = 8;
  return state;
}

TEST(TrayTip, NamesEveryMeasuredFigureOnOneLine) {
  struct Case {
    const char* name;
    ResourceState state;
    std::wstring tip;
  };
  ResourceState notMeasured = Host();
  // With the flags off both parts go, separators included, instead of being shown as 0%.
  notMeasured.GdiMeasured = notMeasured.UserMeasured = 0;
  notMeasured.GdiPercent = notMeasured.UserPercent = 0;
  ResourceState kilobytes = Host();
  kilobytes.FreeMemoryKB = 99999;
  ResourceState oneKbMore = Host();
  // 100,000 / 1,024 is 97.66, and the fraction is cut, not rounded.
  oneKbMore.FreeMemoryKB = 100000;  // 97 MB
  ResourceState gigabytes = Host();
  // 2,147,483,647 / 1,048,576 lies just under 2,048, so cutting gives 2,047 where rounding would
  // give 2,048.
  gigabytes.FreeMemoryKB = 2147483647;  // the state's largest: 2,047 GB
  ResourceState overFull = Host();
  // The percentage is held at 100 in the text, while free memory of 0 is still written out, as 0
  // KB.
  overFull.UserPercent = 130;
  overFull.FreeMemoryKB = 0;
  ResourceState win31 = Host();
  win31.IsWin31 = 1;
  win31.HeapsFound = 1;
  win31.MenuPercent = 5;
  win31.StringPercent = 100;
  ResourceState win31NoHeaps = win31;
  // IsWin31 stays 1 in this copy, so HeapsFound alone takes the menu and string parts away.
  win31NoHeaps.HeapsFound = 0;
  ResourceState beforeDiscovery = Host();
  beforeDiscovery.DiscoveryPending = 1;
  const Case cases[] = {
      {"the host", Host(), L"Memory 23% (22,981 MB free) \u00B7 GDI 12% \u00B7 User 8%"},
      {"GDI and USER not measured", notMeasured, L"Memory 23% (22,981 MB free)"},
      {"99,999 KB is still KB", kilobytes, L"Memory 23% (99,999 KB free) \u00B7 GDI 12% \u00B7 User 8%"},
      {"one KB more is MB", oneKbMore, L"Memory 23% (97 MB free) \u00B7 GDI 12% \u00B7 User 8%"},
      {"GB above 99,999 MB", gigabytes, L"Memory 23% (2,047 GB free) \u00B7 GDI 12% \u00B7 User 8%"},
      {"a figure as the bar shows it", overFull, L"Memory 23% (0 KB free) \u00B7 GDI 12% \u00B7 User 100%"},
      {"the menu and string heaps when found", win31,
       L"Memory 23% (22,981 MB free) \u00B7 GDI 12% \u00B7 User 8% \u00B7 Menu 5% \u00B7 String 100%"},
      {"and not when not found", win31NoHeaps, L"Memory 23% (22,981 MB free) \u00B7 GDI 12% \u00B7 User 8%"},
      {"no figure before the discovery", beforeDiscovery, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TrayTip tip = TrayTipText(c.state);
    EXPECT_EQ(std::wstring(tip.View()), c.tip);
    // View() goes by the stored length and CString() by the closing zero; both must end at the
    // same character.
    EXPECT_EQ(std::wstring(tip.CString()), c.tip) << "terminated where it ends";
  }
}

TEST(TrayTip, TheLongestLineFitsTheShellsTooltip) {
  ResourceState state = Host();
  state.IsWin31 = state.HeapsFound = 1;
  state.MemoryPercent = state.GdiPercent = state.UserPercent = state.MenuPercent = state.StringPercent = 100;
  // One KB short of 99,999 MB, so the figure is cut to 99,998. Five digits and a comma are as wide
  // as it gets, because larger amounts move on to GB.
  state.FreeMemoryKB = 99999 * 1024 - 1;  // 99,998 MB, the widest figure
  const std::wstring expected =
      L"Memory 100% (99,998 MB free) \u00B7 GDI 100% \u00B7 User 100% \u00B7 Menu 100% \u00B7 String 100%";
  EXPECT_EQ(std::wstring(TrayTipText(state).View()), expected);
  // Strictly less, which leaves at least one place for the closing zero.
  EXPECT_LT(expected.size(), kTrayTipCapacity);
}

TEST(FixedText, CutsWhatDoesNotFitAndStaysTerminated) {
  // The number in the brackets counts the closing zero, so this text has room for three
  // characters.
  FixedText<4> text;
  text.Append(L"ab");
  EXPECT_EQ(std::wstring(text.View()), L"ab");
  text.Append(L"c");
  EXPECT_EQ(std::wstring(text.View()), L"abc") << "3 characters and the zero fill 4";
  // Appending to a full text drops the new characters and leaves the earlier ones as they were.
  text.Append(L"d");
  EXPECT_EQ(std::wstring(text.View()), L"abc") << "one past is cut";
  EXPECT_EQ(std::wstring(text.CString()), L"abc");
}

// The host with the default thresholds (memory in the state's own unit of the rule), GDI at `gdi` per cent.
ResourceState WithGdi(std::int16_t gdi) {
  // USER stays at Host()'s 8%, far under its threshold, so GDI alone decides whether a balloon is
  // due.
  ResourceState state = Host();
  state.GdiPercent = gdi;
  return state;
}

// An alarm on a percentage stands above its threshold and not at it: with 80, a share of 81 stands
// and 80 does not.
MonitorSettings Thresholds() {
  MonitorSettings settings;
  settings.GlobalMemoryAlarm = 0;  // never stands: free memory is never below 0
  settings.GdiHeapAlarm = 80;
  settings.UserHeapAlarm = 80;
  settings.MenuHeapAlarm = 80;
  settings.StringHeapAlarm = 80;
  return settings;
}

// BalloonRule carries from sample to sample which alarms stood. TakeAlarmOnsets compares the new
// state with that memory, brings it up to date and reports only the changes from clear to
// standing, so one rule has to see the samples in their order.
TEST(BalloonRule, OneBalloonPerOnsetOverASequenceOfSamples) {
  struct Case {
    const char* name;
    std::vector<std::int16_t> gdiPercents;
    std::vector<bool> balloons;
  };
  const Case cases[] = {
      {"stands, stands, clears, stands: two", {81, 81, 80, 81}, {true, false, false, true}},
      {"standing from the first sample: one", {90, 90, 90}, {true, false, false}},
      {"at the threshold it does not stand", {79, 80, 80}, {false, false, false}},
      {"one past it does", {80, 81, 82}, {false, true, false}},
      {"clear for one sample is enough", {81, 0, 81, 0, 81}, {true, false, true, false, true}},
      {"never", {10, 20, 30}, {false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new rule for each row starts with no alarm standing, which is why a resource already over
    // its threshold at the first sample counts as an onset.
    BalloonRule rule;
    for (std::size_t sample = 0; sample < c.gdiPercents.size(); ++sample) {
      SCOPED_TRACE(testing::Message() << "sample " << sample);
      // For 81, 81, 80, 81: the first starts the alarm, the second finds it standing, the third
      // clears it without a word and the fourth starts it again.
      const AlarmOnsets onsets = TakeAlarmOnsets(rule, WithGdi(c.gdiPercents[sample]), Thresholds());
      EXPECT_EQ(onsets.Any(), c.balloons[sample]);
      // Any() and GDI's own flag must agree, since no other resource reaches its threshold in
      // these rows.
      EXPECT_EQ(onsets.Started[static_cast<int>(ResourceKind::Gdi)], c.balloons[sample]);
    }
  }
}

TEST(BalloonRule, EachResourceHasItsOwnOnsetAndARowNotMeasuredHasNone) {
  BalloonRule rule;
  ResourceState state = WithGdi(90);
  EXPECT_TRUE(TakeAlarmOnsets(rule, state, Thresholds()).Started[static_cast<int>(ResourceKind::Gdi)]);
  // GDI keeps standing; USER starts: a balloon for USER alone.
  state.UserPercent = 90;
  AlarmOnsets onsets = TakeAlarmOnsets(rule, state, Thresholds());
  EXPECT_FALSE(onsets.Started[static_cast<int>(ResourceKind::Gdi)]);
  EXPECT_TRUE(onsets.Started[static_cast<int>(ResourceKind::User)]);
  // GDI can no longer be counted: its alarm is clear, so once it is counted again standing, it tells again.
  state.GdiMeasured = 0;
  // GdiPercent is still 90 here, so it is the flag and not the figure that clears the alarm.
  onsets = TakeAlarmOnsets(rule, state, Thresholds());
  EXPECT_FALSE(onsets.Any());
  state.GdiMeasured = 1;
  onsets = TakeAlarmOnsets(rule, state, Thresholds());
  EXPECT_TRUE(onsets.Started[static_cast<int>(ResourceKind::Gdi)]);
  // USER has stood at 90 throughout, so GDI's return does not announce it a second time.
  EXPECT_FALSE(onsets.Started[static_cast<int>(ResourceKind::User)]);
}

TEST(BalloonText, NamesTheResourcesAndTheirFigures) {
  ResourceState state = Host();
  state.MemoryPercent = 97;
  state.FreeMemoryKB = 250 * 1024;
  state.GdiPercent = 85;
  state.UserPercent = 91;
  // The onsets choose which resources are named and the state gives their figures: GDI at 85% and
  // USER at 91% are high too, but are not mentioned while their flags are clear.
  AlarmOnsets memory;
  memory.Started[static_cast<int>(ResourceKind::Memory)] = true;
  BalloonText balloon = BalloonTextFor(memory, state);
  EXPECT_EQ(std::wstring(balloon.Title.View()), L"Running low: Memory");
  EXPECT_EQ(std::wstring(balloon.Text.View()), L"Memory 97% used, 250 MB free");

  AlarmOnsets gdiAndUser;
  gdiAndUser.Started[static_cast<int>(ResourceKind::Gdi)] = true;
  gdiAndUser.Started[static_cast<int>(ResourceKind::User)] = true;
  balloon = BalloonTextFor(gdiAndUser, state);
  EXPECT_EQ(std::wstring(balloon.Title.View()), L"Running low: GDI, User");
  // Each resource has a line of its own, while the title joins the names with commas. No probe is
  // passed here, so the GDI line has its share and no process.
  EXPECT_EQ(std::wstring(balloon.Text.View()), L"GDI 85% used\nUser 91% used");
}

// On a described machine of today, the GDI line names the process: its forecast while it will reach its quota
// within 15 minutes, else the limit that bites.
TEST(BalloonText, GdiNamesTheProcessAndItsForecast) {
  struct Case {
    const char* name;
    // leaky's GDI objects at the timeline's first step; step n has first + growth * n.
    int first;
    int growth;  // objects a 2-second sample
    const wchar_t* line;
  };
  const Case cases[] = {
      // 3,600 an hour, 720 short of the quota at the twelfth sample.
      {"full within 15 minutes", 9256, 2, L"leaky.exe will reach its GDI quota in about 12 min"},
      {"flat", 8500, 0, L"GDI 85% used (leaky.exe: 8,500 of 10,000 GDI objects)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = "[host]\nphysical memory = 8G\n[process]\nname = leaky\nimage = leaky.exe\nid = 6160\n"
                       "[timeline]\nfree=4G gdi=9000 user=900 leaky=" + std::to_string(c.first) + "/20\n";
    // From 9,256 with a growth of 2, the last step has 9,256 + 24 = 9,280, which is 720 short of
    // 10,000. At one object a second that is 720 s, the 12 min of the expected line.
    for (int step = 1; step <= 12; ++step) text += "leaky=" + std::to_string(c.first + c.growth * step) + "/20\n";
    ScenarioResult parsed = ParseScenario(text, "balloon.scn");
    ASSERT_TRUE(parsed.machine.has_value()) << parsed.error.Describe();
    // The test sets the time itself with SetTickCount, so the growth per hour does not depend on
    // how fast the test runs.
    parsed.machine->clock = FakeClock::Fixed;
    // The machine is moved into the probe, so parsed.machine must not be read after this.
    FakeProbe probe(std::move(*parsed.machine));
    ResourceState state;
    DetectWindowsVersion(state, probe);
    MonitorSettings settings;
    settings.GdiHeapAlarm = 80;
    ResourceHistory history;
    GLOBALENTRY entry;
    HistoryRepaintSink* none = nullptr;
    // The cycle needs a view to report to. This one ignores what it is told and says it is not
    // minimised.
    class Quiet final : public MonitorView {
      void RepaintRect(const Rect16&) override {}
      void SetReadout(ResourceKind, std::int32_t) override {}
      void Beep() override {}
      bool IsMinimised() override { return false; }
      void Raise() override {}
      void ShowErrorMessage(std::string_view, MessageIcon) override {}
    } view;
    // The cycle works on the locals above, so the state and the probe can be read directly once
    // the samples are taken.
    const SamplingCycle cycle{state, settings, history, probe, view, entry, none};
    state.DiscoveryPending = 1;
    for (std::uint32_t sample = 0; sample < 12; ++sample) {
      // 2,000 ms a round, the interval on which the growth column and its forecast are based.
      probe.SetTickCount(2000 * sample);
      // Set before each IdleAction so that it samples in this round; the settings here give no
      // interval of their own.
      state.ForceSample = 1;
      IdleAction(cycle);
    }
    // The onset is set by hand, because only the words are tested here and not the rule that leads
    // to them.
    AlarmOnsets gdi;
    gdi.Started[static_cast<int>(ResourceKind::Gdi)] = true;
    const BalloonText balloon = BalloonTextFor(gdi, state, &probe);
    EXPECT_EQ(std::wstring(balloon.Title.View()), L"Running low: GDI");
    EXPECT_EQ(std::wstring(balloon.Text.View()), c.line);
  }
}

// When the session is the tighter limit, its line says so in words, with the process that holds the most.
TEST(BalloonText, TheSessionAsTheLimitInWords) {
  struct Case {
    const char* name;
    int last;    // the session's GDI objects at the twelfth sample
    int growth;  // objects a 2-second sample: 4 is 7,200 an hour
    const wchar_t* line;
  };
  const Case cases[] = {
      {"growing, 4,800 short", 60736, 4,
       L"The session's GDI objects reach 65,536 in about 40 min; most: leaky.exe, 7,180"},
      {"within 15 minutes", 64816, 4,
       L"The session's GDI objects reach 65,536 in about 6 min; most: leaky.exe, 7,180"},
      {"flat", 60000, 0, L"The session holds 60,000 of 65,536 GDI objects; most: leaky.exe, 7,180"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The total is counted back from `last`: with 60,736 and a growth of 4 it starts at 60,692. At
    // the end 65,536 - 60,736 = 4,800 are left, and at 2 a second that takes 2,400 s, or 40 min.
    std::string text = "[host]\nphysical memory = 8G\n[process]\nname = leaky\nimage = leaky.exe\nid = 6160\n"
                       "[process]\nname = chat\nimage = chat.exe\nid = 77\n"
                       "[timeline]\nfree=4G user=900 chat=300/20 leaky=7180/20 gdi=" +
                       std::to_string(c.last - 11 * c.growth) + "\n";
    for (int step = 1; step <= 11; ++step) text += "gdi=" + std::to_string(c.last - (11 - step) * c.growth) + "\n";
    // leaky.exe stays at 7,180 and chat.exe at 300, so neither runs towards its own quota. The
    // session's total is the tighter limit, and leaky.exe is named as the larger holder.
    test::DescribedHostCycle cycle(test::ParsedHost(text));
    for (std::uint32_t sample = 0; sample < 12; ++sample) cycle.SampleAt(2000 * sample);
    AlarmOnsets gdi;
    gdi.Started[static_cast<int>(ResourceKind::Gdi)] = true;
    EXPECT_EQ(std::wstring(BalloonTextFor(gdi, cycle.state, &cycle.probe).Text.View()), c.line);
  }
}

}  // namespace
}  // namespace galemetr

namespace galemetr {
namespace {

// A row's value for a screen reader: the alarm first, the bar's share, the tooltip's lines joined into one.
TEST(AccessibleRowValue, TheAlarmTheShareAndTheTooltipsWords) {
  struct Case {
    const char* name;
    ResourceKind kind;
    std::int16_t gdiPercent;
    Flag16 gdiMeasured;
    // While this is set the row reads "not measured" whatever else is known: the figures and the
    // words are both left out.
    Flag16 discoveryPending;
    // The tooltip's text as the caller hands it in. It follows the share after a comma, its line
    // break becomes "; ", and an empty one adds nothing, not even the comma.
    std::wstring_view words;
    std::wstring value;
  };
  const Case cases[] = {
      {"memory with its words", ResourceKind::Memory, 12, 1, 0, L"22,981 MB free; alarm off",
       L"23% used, 22,981 MB free; alarm off"},
      {"at the threshold", ResourceKind::Gdi, 80, 1, 0, L"", L"80% used"},
      {"one over the threshold", ResourceKind::Gdi, 81, 1, 0, L"", L"alarm, 81% used"},
      {"over 100, as the bar shows it", ResourceKind::Gdi, 130, 1, 0, L"", L"alarm, 100% used"},
      {"two lines", ResourceKind::Gdi, 12, 1, 0,
       L"explorer.exe: 9,000 of 10,000 GDI objects\nleaky.exe: 4,000 of 10,000 GDI objects, full in about 2 min",
       L"12% used, explorer.exe: 9,000 of 10,000 GDI objects; leaky.exe: 4,000 of 10,000 GDI objects, full in "
       L"about 2 min"},
      {"not measured", ResourceKind::Gdi, 0, 0, 0, L"", L"not measured"},
      {"before the first sample", ResourceKind::Memory, 12, 1, 1, L"x", L"not measured"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResourceState state = Host();
    // The three GDI and discovery fields come from the row; a memory row takes its 23% from
    // Host().
    state.GdiPercent = c.gdiPercent;
    state.GdiMeasured = c.gdiMeasured;
    state.DiscoveryPending = c.discoveryPending;
    // The memory alarm cannot stand under Thresholds(), so the word "alarm" can lead the value in
    // the GDI rows only.
    EXPECT_EQ(AccessibleRowValue(c.kind, state, Thresholds(), c.words), c.value);
  }
}

}  // namespace
}  // namespace galemetr
