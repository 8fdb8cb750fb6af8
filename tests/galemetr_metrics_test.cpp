// Tests of the program's exposition: every family as a described machine and the host give it, the GUI object
// families, the collector's rules in every state, and no allocation per exposition.
#include "metrics/galemetr_metrics.h"

#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "allocation_counter.h"

namespace galemetr {
namespace {

// Common starting point of the tests. Each call returns a fresh copy, so a test can change its
// thresholds without touching another's. The four heap alarms are whole percentages: 80 is written
// as the ratio 0.8.
MonitorSettings DefaultSettings() {
  MonitorSettings settings;
  settings.TestSeconds = 2;
  // The unit depends on the machine: kilobytes on a described Windows 3.x machine, where 300
  // becomes 300 * 1024 = 307200 bytes, and megabytes on the host.
  settings.GlobalMemoryAlarm = 300;
  settings.UserHeapAlarm = 80;
  settings.GdiHeapAlarm = 80;
  settings.MenuHeapAlarm = 80;
  settings.StringHeapAlarm = 80;
  return settings;
}

// A Windows 3.1 machine whose heaps were found, at its seventh sample: GDI and the string heap over their
// thresholds.
ResourceState Win31State() {
  ResourceState state;
  state.IsWin31 = 1;
  state.HeapsFound = 1;
  state.GdiMeasured = state.UserMeasured = 1;
  // Well above the 300 KB threshold of DefaultSettings, so the memory alarm stays 0 although 88 %
  // is in use: this row compares free kilobytes, not its percentage.
  state.FreeMemoryKB = 1000;
  state.TotalMemoryKB = 8192;
  state.PhysicalMemoryKB = 4096;
  state.MemoryPercent = 88;
  // One above the threshold of 80, the smallest whole reading that raises the alarm, since the
  // comparison is strict.
  state.GdiPercent = 81;
  state.UserPercent = 40;
  state.MenuPercent = 31;
  // More than the whole heap. The used ratio is written as 1, not 1.03, while the alarm stands.
  state.StringPercent = 103;
  state.SamplesTaken = 7;
  return state;
}

// The host under Wine: GDI and USER not measured, memory in gigabytes.
ResourceState WineHostState() {
  ResourceState state;
  state.IsModernHost = 1;
  // Chosen to pass 32 bits once in bytes: 12582912 KB still fits, but times 1024 it is
  // 12884901888, so the conversion has to be made in a wider type.
  state.FreeMemoryKB = 12 * 1024 * 1024;
  state.TotalMemoryKB = 32 * 1024 * 1024;
  state.PhysicalMemoryKB = 16 * 1024 * 1024;
  // Set by hand to agree with the memory figures: 20 of 32 GB in use is 62.5 %, rounded up.
  state.MemoryPercent = 63;
  state.SamplesTaken = 1;
  return state;
}

// Writes the figures into a buffer of the capacity the program defines and copies the result out,
// since the buffer ends with this call. A text that does not fit fails the test here, before a
// comparison of cut-off lines can confuse. EXPECT is used because the ASSERT macros cannot stand
// in a function that returns a value.
std::string Exposition(const MetricsFigures& figures) {
  ExpositionText text(kMetricsTextCapacity);
  WriteMetrics(figures, text);
  EXPECT_TRUE(text.Fits());
  return std::string(text.Text());
}

TEST(GaleMetrMetrics, ADescribedWindows31MachineGivesEveryRowAndItsAlarms) {
  const ResourceState state = Win31State();
  const MonitorSettings settings = DefaultSettings();
  const std::string text = Exposition({state, settings, "1.3", 1766303193.5});
  // Comparing the whole text pins what the later tests do not look at: the order of the families,
  // the wording of HELP, the shortest form of a number (0.4, not 0.40) and the timestamp with all
  // its digits instead of an exponent. A new family or a reworded HELP line must be entered here
  // too.
  EXPECT_EQ(text,
            "# HELP galemetr_build_info The program's version and the machine it watches: host, or a described "
            "win31 or win30 machine.\n"
            "# TYPE galemetr_build_info gauge\n"
            "galemetr_build_info{version=\"1.3\",machine=\"win31\"} 1\n"
            "# HELP galemetr_samples_total Samples taken since the program started.\n"
            "# TYPE galemetr_samples_total counter\n"
            "galemetr_samples_total 7\n"
            "# HELP galemetr_last_sample_timestamp_seconds When the latest sample was taken, in seconds since "
            "1970 (UTC).\n"
            "# TYPE galemetr_last_sample_timestamp_seconds gauge\n"
            "galemetr_last_sample_timestamp_seconds 1766303193.5\n"
            "# HELP galemetr_sample_interval_seconds The time between two samples.\n"
            "# TYPE galemetr_sample_interval_seconds gauge\n"
            "galemetr_sample_interval_seconds 2\n"
            "# HELP galemetr_memory_free_bytes Free memory, virtual memory included, as the memory row reads it.\n"
            "# TYPE galemetr_memory_free_bytes gauge\n"
            "galemetr_memory_free_bytes 1024000\n"
            "# HELP galemetr_memory_total_bytes The memory the free memory is measured against: physical memory "
            "and the swap or page file.\n"
            "# TYPE galemetr_memory_total_bytes gauge\n"
            "galemetr_memory_total_bytes 8388608\n"
            "# HELP galemetr_memory_physical_bytes Physical memory.\n"
            "# TYPE galemetr_memory_physical_bytes gauge\n"
            "galemetr_memory_physical_bytes 4194304\n"
            "# HELP galemetr_memory_alarm_threshold_bytes The memory alarm stands while free memory is below "
            "this.\n"
            "# TYPE galemetr_memory_alarm_threshold_bytes gauge\n"
            "galemetr_memory_alarm_threshold_bytes 307200\n"
            "# HELP galemetr_used_ratio The share of a resource in use, from 0 to 1, for each row the latest "
            "sample measured.\n"
            "# TYPE galemetr_used_ratio gauge\n"
            "galemetr_used_ratio{resource=\"memory\"} 0.88\n"
            "galemetr_used_ratio{resource=\"gdi\"} 0.81\n"
            "galemetr_used_ratio{resource=\"user\"} 0.4\n"
            "galemetr_used_ratio{resource=\"menu\"} 0.31\n"
            "galemetr_used_ratio{resource=\"string\"} 1\n"
            "# HELP galemetr_alarm_threshold_ratio A heap's alarm stands while its used ratio is above this; absent "
            "where the ratio can never pass it.\n"
            "# TYPE galemetr_alarm_threshold_ratio gauge\n"
            "galemetr_alarm_threshold_ratio{resource=\"gdi\"} 0.8\n"
            "galemetr_alarm_threshold_ratio{resource=\"user\"} 0.8\n"
            "galemetr_alarm_threshold_ratio{resource=\"menu\"} 0.8\n"
            "galemetr_alarm_threshold_ratio{resource=\"string\"} 0.8\n"
            "# HELP galemetr_alarm_active 1 while a resource's alarm stands at the latest sample, else 0, for "
            "each row shown.\n"
            "# TYPE galemetr_alarm_active gauge\n"
            "galemetr_alarm_active{resource=\"memory\"} 0\n"
            "galemetr_alarm_active{resource=\"gdi\"} 1\n"
            "galemetr_alarm_active{resource=\"user\"} 0\n"
            "galemetr_alarm_active{resource=\"menu\"} 0\n"
            "galemetr_alarm_active{resource=\"string\"} 1\n");
}

// The lines of one family: its samples, without HELP and TYPE.
std::vector<std::string> SamplesOf(const std::string& text, const std::string& family) {
  // Lines come back in the order of the text and without their LF, so the comparisons below also
  // check the order of the series. A family that is absent gives an empty list.
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // The space or brace after the name keeps a longer name out: galemetr_session_gui_objects must
    // not also collect galemetr_session_gui_objects_limit. Searching backwards from position 0 can
    // match only at the start of the line, which also leaves out HELP and TYPE lines, as they
    // start with '#'.
    if (line.rfind(family + " ", 0) == 0 || line.rfind(family + "{", 0) == 0) lines.push_back(line);
  }
  return lines;
}

TEST(GaleMetrMetrics, TheHostUnderWineShowsThreeRowsAndMeasuresOnlyMemory) {
  MonitorSettings settings = DefaultSettings();
  settings.TestSeconds = 0;         // scheduled as 1 s on the host
  settings.GdiHeapAlarm = 120;
  // Every reading from 0 up is above -5, so the 0 expected for USER below shows that a row not
  // measured is ruled out before its threshold is compared.
  settings.UserHeapAlarm = -5;
  // 4096 MB is exactly 2^32 bytes, one more than an unsigned 32-bit number holds; a product taken
  // in 32 bits would give 0.
  settings.GlobalMemoryAlarm = 4096;  // MB on the host
  const ResourceState state = WineHostState();
  const std::string text = Exposition({state, settings, "1.3", 1.0});
  EXPECT_EQ(SamplesOf(text, "galemetr_build_info"),
            std::vector<std::string>{"galemetr_build_info{version=\"1.3\",machine=\"host\"} 1"});
  EXPECT_EQ(SamplesOf(text, "galemetr_sample_interval_seconds"),
            std::vector<std::string>{"galemetr_sample_interval_seconds 1"});
  EXPECT_EQ(SamplesOf(text, "galemetr_memory_free_bytes"),
            std::vector<std::string>{"galemetr_memory_free_bytes 12884901888"});
  EXPECT_EQ(SamplesOf(text, "galemetr_memory_total_bytes"),
            std::vector<std::string>{"galemetr_memory_total_bytes 34359738368"});
  EXPECT_EQ(SamplesOf(text, "galemetr_memory_alarm_threshold_bytes"),
            std::vector<std::string>{"galemetr_memory_alarm_threshold_bytes 4294967296"});
  EXPECT_EQ(SamplesOf(text, "galemetr_used_ratio"),
            std::vector<std::string>{"galemetr_used_ratio{resource=\"memory\"} 0.63"});
  // Rows Wine cannot measure never compare: no threshold, whatever is set.
  EXPECT_EQ(SamplesOf(text, "galemetr_alarm_threshold_ratio"), std::vector<std::string>{});
  // A row the host cannot measure never alarms, whatever its threshold; 12 GB free is not below 4096 MB.
  EXPECT_EQ(SamplesOf(text, "galemetr_alarm_active"),
            (std::vector<std::string>{"galemetr_alarm_active{resource=\"memory\"} 0",
                                      "galemetr_alarm_active{resource=\"gdi\"} 0",
                                      "galemetr_alarm_active{resource=\"user\"} 0"}));
  // The search covers the whole text, so without GUI object figures the HELP and TYPE lines of
  // these families must be absent too, not just their samples.
  EXPECT_EQ(text.find("gui_objects"), std::string::npos);
  EXPECT_EQ(text.find("galemetr_process_info"), std::string::npos);

  // 12 GB free: an alarm at 12288 MB does not stand, one at 12289 MB does.
  for (const auto& [megabytes, active] : {std::pair{12288, "0"}, std::pair{12289, "1"}}) {
    // Both values fit the signed 16-bit setting, whose largest value is 32767. 12288 MB equals the
    // free memory exactly, and only free memory below the threshold raises the alarm.
    settings.GlobalMemoryAlarm = static_cast<std::int16_t>(megabytes);
    // The figures are built anew in each pass to carry the changed setting. Index 0 relies on the
    // memory row being written first.
    EXPECT_EQ(SamplesOf(Exposition({state, settings, "1.3", 1.0}), "galemetr_alarm_active")[0],
              std::string("galemetr_alarm_active{resource=\"memory\"} ") + active)
        << megabytes;
  }
}

TEST(GaleMetrMetrics, AWindows30MachineAndAWindows31OneWithoutItsHeaps) {
  // The menu and string percentages of the 3.1 machine stay in the copy, so their absence from the
  // text comes from the machine's flags, not from empty figures.
  ResourceState win30 = Win31State();
  win30.IsWin31 = 0;
  win30.HeapsFound = 0;
  MonitorSettings settings = DefaultSettings();
  settings.GlobalMemoryAlarm = -1;  // below 0 it never stands, as 0
  const std::string text30 = Exposition({win30, settings, "1.3", 1.0});
  EXPECT_EQ(SamplesOf(text30, "galemetr_build_info"),
            std::vector<std::string>{"galemetr_build_info{version=\"1.3\",machine=\"win30\"} 1"});
  // Memory, GDI and USER: a Windows 3.0 machine has no menu and string rows.
  EXPECT_EQ(SamplesOf(text30, "galemetr_used_ratio").size(), 3u);
  EXPECT_EQ(SamplesOf(text30, "galemetr_alarm_active").size(), 3u);
  EXPECT_EQ(text30.find("menu"), std::string::npos);
  EXPECT_EQ(SamplesOf(text30, "galemetr_memory_alarm_threshold_bytes"),
            std::vector<std::string>{"galemetr_memory_alarm_threshold_bytes 0"});

  // A 3.1 machine keeps its menu and string rows even when their heaps were not found. They lose
  // the used ratio but keep threshold and alarm, unlike the GDI and USER rows on a host that
  // cannot measure them.
  ResourceState missing = Win31State();
  missing.HeapsFound = 0;
  const std::string text31 = Exposition({missing, settings, "1.3", 1.0});
  // Five rows are shown, three measured.
  EXPECT_EQ(SamplesOf(text31, "galemetr_used_ratio").size(), 3u);
  // GDI, USER, menu and string. Memory is not among them, as its threshold is in bytes and has a
  // family of its own.
  EXPECT_EQ(SamplesOf(text31, "galemetr_alarm_threshold_ratio").size(), 4u);
  EXPECT_EQ(SamplesOf(text31, "galemetr_alarm_active").size(), 5u);
}

// The threshold as set, not held to 0..1, and no series where the used ratio can never pass it: the GDI and
// USER heaps never read above 100 %, the menu and string heaps can (the string heap of Win31State reads 103 %).
TEST(GaleMetrMetrics, EachThresholdAsSetAndNoneThatCanNeverBePassed) {
  // The four thresholds are percentages as a user would set them; samples holds the expected lines
  // in the order they are written.
  struct Case {
    const char* name;
    std::int16_t gdi, user, menu, string;
    std::vector<std::string> samples;
  };
  // USER at 100 has no series, because its reading stops at 100 and the alarm needs more, while
  // GDI at 99 can still be passed. In the second case USER at 150 is dropped but menu at 150 stays
  // as 1.5, and GDI at -1 is written as -0.01 rather than raised to 0.
  const Case cases[] = {
      {"GDI and USER one below 100 and at it", 99, 100, 80, 80,
       {"galemetr_alarm_threshold_ratio{resource=\"gdi\"} 0.99",
        "galemetr_alarm_threshold_ratio{resource=\"menu\"} 0.8",
        "galemetr_alarm_threshold_ratio{resource=\"string\"} 0.8"}},
      {"above 100 on the heaps that can pass it, below 0", -1, 150, 150, 101,
       {"galemetr_alarm_threshold_ratio{resource=\"gdi\"} -0.01",
        "galemetr_alarm_threshold_ratio{resource=\"menu\"} 1.5",
        "galemetr_alarm_threshold_ratio{resource=\"string\"} 1.01"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MonitorSettings settings = DefaultSettings();
    settings.GdiHeapAlarm = c.gdi;
    settings.UserHeapAlarm = c.user;
    settings.MenuHeapAlarm = c.menu;
    settings.StringHeapAlarm = c.string;
    // Win31State measures all four heaps, so a series missing here is missing because of its
    // threshold alone.
    EXPECT_EQ(SamplesOf(Exposition({Win31State(), settings, "1.3", 1.0}), "galemetr_alarm_threshold_ratio"),
              c.samples);
  }
}

// A host that counts GUI objects: GDI with a process due to reach its quota, USER with none due.
struct CountingHost {
  // Holds a quote, a backslash and a line feed, the three characters the text format needs escaped
  // in a label value. An unescaped line feed would split the sample in two.
  std::string gdiName = "leaky \"app\"\\v2\n.exe";
  std::string soonest = "grower.exe";
  std::string userName = "explorer.exe";
  // Index 0 of GuiObjects is GDI and index 1 is USER; an entry left unset means the kind was not
  // counted.
  MetricsFigures Figures(const ResourceState& state, const MonitorSettings& settings) const {
    MetricsFigures figures{state, settings, "1.3", 1.0};
    // In order: 12345 session objects of 65536, the session full in 86400 seconds, process 4242
    // holding 9000 of its quota of 10000, and process 77 full in 754 seconds. The most loaded and
    // the soonest full differ on purpose, so that a mix-up of the two roles shows.
    figures.GuiObjects[0] = GuiObjectFigures{12345, 65536, 86400, {{{4242, gdiName}, 9000, 10000}}, {{{77, soonest}, 754}}};
    figures.GuiObjects[1] = GuiObjectFigures{2000, 65536, std::nullopt, {{{12, userName}, 800, 10000}}, std::nullopt};
    return figures;
  }
};

TEST(GaleMetrMetrics, TheGuiObjectFamiliesNameProcessesOnlyOnTheInfoSeries) {
  ResourceState state = WineHostState();
  // WineHostState leaves both unmeasured. With them set, the used ratio has three rows, which the
  // count further down checks.
  state.GdiMeasured = state.UserMeasured = 1;
  const MonitorSettings settings = DefaultSettings();
  const CountingHost host;
  const std::string text = Exposition(host.Figures(state, settings));
  EXPECT_EQ(SamplesOf(text, "galemetr_session_gui_objects"),
            (std::vector<std::string>{"galemetr_session_gui_objects{kind=\"gdi\"} 12345",
                                      "galemetr_session_gui_objects{kind=\"user\"} 2000"}));
  EXPECT_EQ(SamplesOf(text, "galemetr_session_gui_objects_limit"),
            (std::vector<std::string>{"galemetr_session_gui_objects_limit{kind=\"gdi\"} 65536",
                                      "galemetr_session_gui_objects_limit{kind=\"user\"} 65536"}));
  // These series carry the kind and no process, so each stays one series when another process
  // takes the lead; the name and id are found on the info series of the same kind and the role
  // most_loaded.
  EXPECT_EQ(SamplesOf(text, "galemetr_process_gui_objects_max"),
            (std::vector<std::string>{"galemetr_process_gui_objects_max{kind=\"gdi\"} 9000",
                                      "galemetr_process_gui_objects_max{kind=\"user\"} 800"}));
  EXPECT_EQ(SamplesOf(text, "galemetr_process_gui_objects_quota"),
            (std::vector<std::string>{"galemetr_process_gui_objects_quota{kind=\"gdi\"} 10000",
                                      "galemetr_process_gui_objects_quota{kind=\"user\"} 10000"}));
  EXPECT_EQ(SamplesOf(text, "galemetr_process_gui_objects_full_seconds"),
            std::vector<std::string>{"galemetr_process_gui_objects_full_seconds{kind=\"gdi\"} 754"});
  EXPECT_EQ(SamplesOf(text, "galemetr_session_gui_objects_full_seconds"),
            std::vector<std::string>{"galemetr_session_gui_objects_full_seconds{kind=\"gdi\"} 86400"});
  // Each sample has the constant value 1, as its labels are the information. USER has no
  // soonest_full line because none of its processes is due to fill its quota.
  EXPECT_EQ(SamplesOf(text, "galemetr_process_info"),
            (std::vector<std::string>{
                "galemetr_process_info{kind=\"gdi\",role=\"most_loaded\",process=\"leaky \\\"app\\\"\\\\v2\\n.exe\","
                "pid=\"4242\"} 1",
                "galemetr_process_info{kind=\"gdi\",role=\"soonest_full\",process=\"grower.exe\",pid=\"77\"} 1",
                "galemetr_process_info{kind=\"user\",role=\"most_loaded\",process=\"explorer.exe\",pid=\"12\"} 1"}));
  EXPECT_EQ(SamplesOf(text, "galemetr_used_ratio").size(), 3u);

  // Before a process holding GDI objects is seen, and with nothing growing: only the session's figures.
  MetricsFigures quiet = host.Figures(state, settings);
  // Only the GDI entry is emptied. USER keeps its most loaded process, so each process family
  // below must shrink to one sample and not vanish.
  quiet.GuiObjects[0]->MostLoaded.reset();
  quiet.GuiObjects[0]->SoonestFull.reset();
  quiet.GuiObjects[0]->SessionFullSeconds.reset();
  const std::string quietText = Exposition(quiet);
  EXPECT_EQ(SamplesOf(quietText, "galemetr_session_gui_objects").size(), 2u);
  for (const char* family : {"galemetr_process_gui_objects_max", "galemetr_process_gui_objects_quota",
                             "galemetr_process_info"}) {
    EXPECT_EQ(SamplesOf(quietText, family).size(), 1u) << family << " of USER alone";
  }
  EXPECT_TRUE(SamplesOf(quietText, "galemetr_process_gui_objects_full_seconds").empty());
  EXPECT_TRUE(SamplesOf(quietText, "galemetr_session_gui_objects_full_seconds").empty());
}

// The collector's rules: one HELP then one TYPE per family before its samples, every sample of the family
// just named, no series twice, every line ended with LF and none with a timestamp.
void ExpectCollectorRules(const std::string& text) {
  // Fatal, because back() on an empty string is undefined. It leaves only this helper, and the
  // caller goes on with its next state.
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(text.find('\r'), std::string::npos);
  std::map<std::string, int> helps;
  std::map<std::string, int> types;
  std::set<std::string> series;
  std::string family;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    SCOPED_TRACE(line);
    if (line.rfind("# HELP ", 0) == 0) {
      // The prefix "# HELP " is seven characters long, and the name runs from there to the next
      // space.
      family = line.substr(7, line.find(' ', 7) - 7);
      ++helps[family];
      continue;
    }
    if (line.rfind("# TYPE ", 0) == 0) {
      // family still holds the name from the last HELP line, so a TYPE line that comes first or
      // names another family fails.
      EXPECT_EQ(line.substr(7, line.find(' ', 7) - 7), family);
      ++types[family];
      continue;
    }
    // Finds the end of the series, name and labels. With labels it is the last brace, since a
    // process name may itself hold spaces or braces: in x{k="a b"} 1 the first space lies inside
    // the value, while labelsEnd is 10, the space before the 1.
    const std::size_t labelsEnd = line[line.find_first_of(" {")] == '{' ? line.rfind('}') + 1 : line.find(' ');
    const std::string name = line.substr(0, line.find_first_of(" {"));
    // Together with the count of HELP lines below, this keeps a family in one block: samples that
    // come back later would need a second HELP line to pass here.
    EXPECT_EQ(name, family);
    // The key leaves out the value, so the same labels with two different values count as a
    // repeat.
    EXPECT_TRUE(series.insert(line.substr(0, labelsEnd)).second) << "a series twice";
    // After the series one value and nothing more: no timestamp.
    EXPECT_EQ(line.find(' ', labelsEnd + 1), std::string::npos);
  }
  for (const auto& [name, count] : helps) {
    EXPECT_EQ(count, 1) << name;
    // The lookup adds a missing name with the count 0, so a family without a TYPE line fails as
    // well.
    EXPECT_EQ(types[name], 1) << name;
  }
}

TEST(GaleMetrMetrics, TheCollectorsRulesHoldInEveryState) {
  const MonitorSettings settings = DefaultSettings();
  ResourceState win30 = Win31State();
  // HeapsFound stays 1 here, unlike in the Windows 3.0 test above, so the rules are also checked
  // for that combination of flags.
  win30.IsWin31 = 0;
  ResourceState counting = WineHostState();
  counting.GdiMeasured = 1;
  const CountingHost host;
  MetricsFigures onlyGdi = host.Figures(counting, settings);
  // One kind counted and the other not: the GUI object families then have a GDI sample alone.
  onlyGdi.GuiObjects[1].reset();
  MetricsFigures noneDue = host.Figures(counting, settings);
  noneDue.GuiObjects[0]->SoonestFull.reset();
  noneDue.GuiObjects[0]->SessionFullSeconds.reset();
  // Copied after the resets above, so it has neither forecast and now loses its most loaded
  // process too, leaving the session's count and limit for GDI.
  MetricsFigures noProcessYet = noneDue;
  noProcessYet.GuiObjects[0]->MostLoaded.reset();
  const ResourceState win31 = Win31State();
  const ResourceState wine = WineHostState();
  const MetricsFigures states[] = {{win31, settings, "1.3", 1.0}, {win30, settings, "1.3", 1.0},
                                   {wine, settings, "1.3", 1.0}, host.Figures(counting, settings), onlyGdi,
                                   noneDue,
                                   noProcessYet};
  for (const MetricsFigures& figures : states) {
    ExpectCollectorRules(Exposition(figures));
  }
}

TEST(GaleMetrMetrics, TheFullestTextFitsAndAnExpositionAllocatesNothing) {
  ResourceState state = WineHostState();
  state.GdiMeasured = state.UserMeasured = 1;
  const MonitorSettings settings = DefaultSettings();
  // Image names at their longest (63 bytes), each byte one that is not UTF-8 and becomes three.
  CountingHost host;
  // Must come before Figures, which takes the names from these members. Each name grows from 63 to
  // 189 bytes, and it is written four times, once for each kind and role.
  host.gdiName = host.soonest = host.userName = std::string(63, '\xFF');
  MetricsFigures figures = host.Figures(state, settings);
  figures.GuiObjects[1]->SessionFullSeconds = 4294967295u;
  // The largest 32-bit number has ten digits, the longest an id or a time in seconds can be. USER
  // gets the forecasts that CountingHost leaves out, so no optional series is missing from the
  // text.
  figures.GuiObjects[1]->SoonestFull = GuiObjectFigures::SoonestFullProcess{{4294967295u, host.userName}, 4294967295u};
  ExpositionText text(kMetricsTextCapacity);
  WriteMetrics(figures, text);
  ASSERT_TRUE(text.Fits());
  // Two kinds with two roles each, which confirms that the text really is the fullest. The strings
  // made here allocate, so this check has to stay ahead of the first reading of the counter.
  EXPECT_EQ(SamplesOf(std::string(text.Text()), "galemetr_process_info").size(), 4u);

  // The buffer already exists and has been written once, so what is counted is the repeated
  // exposition alone. Anything that allocates between the two readings, even a trace or a string,
  // would fail the test.
  const std::uint64_t before = test::AllocationCount();
  // Repeated so that an allocation made only now and then is caught too.
  for (int i = 0; i < 100; ++i) WriteMetrics(figures, text);
  EXPECT_EQ(test::AllocationCount(), before);
}

}  // namespace
}  // namespace galemetr
