// The check's line for monitoring agents: each status on described machines and settings, read back by the
// monitoring-plugins rules (text, a bar, then 'label'=value[UOM];[warn];[crit];[min];[max] items whose ranges
// alert outside start:end), and the options that ask for it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "metrics/plugin_check.h"
#include "metrics/process_table.h"
#include "options/command_line.h"
#include "sampling/fake_probe.h"
#include "sampling/headless_monitor.h"
#include "sampling/scenario_file.h"
#include "tests/scenario_machine.h"

namespace galemetr {
namespace {

// The memory alarm is a floor for free memory, the heap alarms are ceilings in per cent. The 300
// counts MB on a [host] machine and KB on the Windows 3.0 one, as the status rows show.
MonitorSettings DefaultSettings() {
  MonitorSettings settings;
  // The same interval by which CheckAfter moves the clock between samples.
  settings.TestSeconds = 2;
  settings.GlobalMemoryAlarm = 300;
  settings.GdiHeapAlarm = settings.UserHeapAlarm = settings.MenuHeapAlarm = settings.StringHeapAlarm = 80;
  settings.AlarmEnabled = 1;
  return settings;
}

// One range of the guidelines: [@][start:][end], "~" for minus infinity; alerts outside start..end (inside with @).
struct PluginRange {
  // A range without a start begins at 0, so "80" alerts at 81 and also at -1.
  double Start = 0;
  // Empty means no upper limit: "300:" alerts only below 300.
  std::optional<double> End;
  bool Inside = false;
  bool Alerts(double value) const {
    // Both ends belong to the range: with "150:" a value of 150 does not alert and 149 does.
    const bool outside = value < Start || (End && value > *End);
    return Inside ? !outside : outside;
  }
};

// Gives nothing for a text that is not a range. "900:" becomes a start of 900 without an end; "80"
// has no colon, so it becomes an end of 80 with the start left at 0.
std::optional<PluginRange> ParseRange(const std::string& text) {
  static const std::regex grammar(R"(^(@)?(?:(~|-?[0-9]+(?:\.[0-9]+)?):)?(-?[0-9]+(?:\.[0-9]+)?)?$)");
  std::smatch match;
  // Each part of the grammar is optional, so the pattern alone would accept an empty text as a
  // range.
  if (text.empty() || !std::regex_match(text, match, grammar)) return std::nullopt;
  PluginRange range;
  range.Inside = match[1].matched;
  // A number far below any value on the line takes the place of minus infinity for "~".
  if (match[2].matched) range.Start = match[2] == "~" ? -1e300 : std::stod(match[2]);
  if (match[3].matched) range.End = std::stod(match[3]);
  return range;
}

// One performance item as read from the line. A range that was not given stays empty and raises no
// alert. Min and Max are kept as text, so a field left out can be told from a 0.
struct Performance {
  double Value = 0;
  std::string Unit;
  std::optional<PluginRange> Warn, Critical;
  std::string Min, Max;
};

// The items are kept by label, so a test asks for one by name and does not depend on their order.
struct PluginLine {
  std::string Status, Text;
  std::map<std::string, Performance> Data;
};

// Fails the test where the line breaks a rule of the guidelines.
PluginLine ParsePluginLine(const std::string& line) {
  PluginLine parsed;
  // The text may hold neither a bar nor a line break, since the first bar begins the data. The
  // data may be absent, and the lazy match leaves the blank before the bar out of the text.
  static const std::regex shape(R"(^GALEMETR (OK|WARNING|CRITICAL|UNKNOWN) - ([^|\n]+?)(?: \| (.*))?$)");
  std::smatch match;
  if (!std::regex_match(line, match, shape)) {
    // A non-fatal failure, because a fatal assertion cannot be used in a function that returns a
    // value. The caller goes on with an empty result.
    ADD_FAILURE() << "not a plugin line: " << line;
    return parsed;
  }
  parsed.Status = match[1];
  parsed.Text = match[2];
  // All four semicolons are asked for, even where the fields between them are empty. Labels are
  // lower-case letters and underscores without quotes, so cutting the data at blanks is enough.
  static const std::regex item(
      R"(^([a-z_]+)=(-?[0-9]+(?:\.[0-9]+)?)(s|ms|us|%|B|KB|MB|TB|c)?;([^;]*);([^;]*);(-?[0-9.]*);(-?[0-9.]*)$)");
  std::string data = match[3];
  std::size_t start = 0;
  while (start < data.size()) {
    // After the last item find gives npos, which is brought down to the data's size; start then
    // passes the end and the loop stops.
    const std::size_t blank = std::min(data.find(' ', start), data.size());
    const std::string text = data.substr(start, blank - start);
    start = blank + 1;
    std::smatch fields;
    if (!std::regex_match(text, fields, item)) {
      ADD_FAILURE() << "not a performance item: " << text;
      continue;
    }
    Performance performance{std::stod(fields[2]), fields[3], std::nullopt, std::nullopt, fields[6], fields[7]};
    // Groups 4 and 5 of the pattern are the warning and the critical range, read by one loop
    // through pointers to the two fields.
    for (auto [range, index] : {std::pair{&performance.Warn, 4}, std::pair{&performance.Critical, 5}}) {
      if (fields[index].length() == 0) continue;
      *range = ParseRange(fields[index]);
      if (!*range) ADD_FAILURE() << "not a range: " << fields[index] << " in " << text;
    }
    // Checked before the item is stored, because the assignment would replace an earlier one
    // without a sign.
    EXPECT_EQ(parsed.Data.count(fields[1]), 0u) << "given twice: " << fields[1];
    parsed.Data[fields[1]] = performance;
  }
  return parsed;
}

FakeMachine Machine(const std::string& text) { return test::ParsedMachine(text); }
FakeMachine Shipped(const char* name) { return test::ShippedMachine(name); }

// The start and `samples` samples in all, 2 s apart on the machine's clock.
PluginCheck CheckAfter(FakeMachine machine, int samples, const MonitorSettings& settings) {
  FakeProbe probe(std::move(machine));
  HeadlessMonitor monitor(probe, settings);
  // The clock is set before Start, which counts as the first sample. For 12 samples the loop adds
  // eleven, the last at 100,000 + 22,000 ms.
  probe.SetTickCount(100000);
  monitor.Start();
  for (int sample = 1; sample < samples; ++sample) {
    probe.SetTickCount(100000 + 2000 * sample);
    monitor.TakeSampleNow();
  }
  // The state holds the shares of the last sample; the probe is passed along with it and so has to
  // be still alive here.
  return CheckLatestSample(monitor.State(), settings, probe);
}

// Ends inside the [host] section, so a case can add another host key directly after it, as the one
// with GUI objects not counted does, or open [process] and [timeline].
const char kHostHead[] = "[host]\nphysical memory = 16G\npage file = 4G\n";
const char kSteadyProcess[] = "[process]\nname = shell\nimage = explorer.exe\nid = 4312\n";

struct StatusCase {
  const char* name;
  FakeMachine machine;
  int samples;
  std::int16_t memoryAlarm;
  PluginStatus status;
  const char* text;        // a part of the text
  // Below 0 the value is not compared; the row of the shipped machine at rest uses this.
  double memoryFree;       // memory_free's value
  const char* memoryUnit;  // its unit
  const char* absent;      // a performance label that must not be there, or ""
};

TEST(PluginCheck, EachStatusWithItsTextAndPerformanceDataAsTheGuidelinesReadThem) {
  const std::string host = kHostHead;
  // The timeline is left open: a row appends one more step, and the free memory in that step is
  // what its check reports.
  const std::string win30 =
      "[machine]\nversion = 0x0003\ncmos base memory = 640\ncmos extended memory = 1024\n[timeline]\n"
      "free=1200K gdi=28000/0 user=36000/0\n";
  // With an alarm of 300, free memory of 300 is OK, 299 and 150 warn, and 149 is critical, so each
  // limit belongs to the milder side. Likewise 8,000 of 10,000 GDI objects is 80% and OK, while
  // 8,100 warns.
  const StatusCase cases[] = {
      {"the shipped leak: leaky.exe within 15 minutes of its quota", Shipped("host-gdi-leak.scn"), 12, 300,
       PluginStatus::Critical, "leaky.exe will reach its GDI quota in about", 9400 , "MB", ""},
      {"free memory under half the alarm", Machine(host + "[timeline]\nfree=149M gdi=900 user=800\n"), 2, 300,
       PluginStatus::Critical, "Memory", 149, "MB", ""},
      {"free memory at half the alarm warns only", Machine(host + "[timeline]\nfree=150M gdi=900 user=800\n"), 2, 300,
       PluginStatus::Warning, "150 MB free", 150, "MB", ""},
      {"free memory one MB under the alarm", Machine(host + "[timeline]\nfree=299M gdi=900 user=800\n"), 2, 300,
       PluginStatus::Warning, "299 MB free", 299, "MB", ""},
      {"free memory at the alarm is fine", Machine(host + "[timeline]\nfree=300M gdi=900 user=800\n"), 2, 300,
       PluginStatus::Ok, "300 MB free", 300, "MB", "gdi_full_in"},
      {"an alarm of 0 never stands", Machine(host + "[timeline]\nfree=1M gdi=900 user=800\n"), 2, 0,
       PluginStatus::Ok, "1,024 KB free", 1, "MB", ""},
      {"a process over the GDI threshold, not growing",
       Machine(host + kSteadyProcess + "[timeline]\nfree=8G gdi=9000 user=800 shell=8100/300\n"), 9, 300,
       PluginStatus::Warning, "GDI 81% used (explorer.exe: 8,100 of 10,000 GDI objects)", 8192, "MB", "gdi_full_in"},
      {"a process at the GDI threshold",
       Machine(host + kSteadyProcess + "[timeline]\nfree=8G gdi=9000 user=800 shell=8000/300\n"), 9, 300,
       PluginStatus::Ok, "GDI 80% used", 8192, "MB", "gdi_full_in"},
      {"the shipped machine at rest", Shipped("host-steady.scn"), 12, 300, PluginStatus::Ok, "Memory", -1, "MB",
       "gdi_full_in"},
      {"a host that cannot count GUI objects",
       Machine(std::string(kHostHead) + "gui objects = not counted\n[timeline]\nfree=8G\n"), 3, 300,
       PluginStatus::Ok, "GDI and USER not counted", 8192, "MB", "gdi_used"},
      {"Windows 3.0 in KB, over the alarm", Machine(win30 + "free=290K\n"), 2, 300, PluginStatus::Warning,
       "Memory", 290, "KB", "gdi_objects"},
      {"Windows 3.0 in KB, under half the alarm", Machine(win30 + "free=149K\n"), 2, 300, PluginStatus::Critical,
       "Memory", 149, "KB", "gdi_objects"},
  };
  // Indexed by the value of PluginStatus, so the names must stand in the enum's order.
  const char* statusNames[] = {"OK", "WARNING", "CRITICAL", "UNKNOWN"};
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.name);
    MonitorSettings settings = DefaultSettings();
    settings.GlobalMemoryAlarm = c.memoryAlarm;
    const PluginCheck check = CheckAfter(c.machine, c.samples, settings);
    EXPECT_EQ(check.Status, c.status) << check.Line;
    const PluginLine line = ParsePluginLine(check.Line);
    EXPECT_EQ(line.Status, statusNames[static_cast<int>(c.status)]);
    EXPECT_NE(line.Text.find(c.text), std::string::npos) << line.Text;
    // Fatal, because at() below throws when the label is missing.
    ASSERT_EQ(line.Data.count("memory_free"), 1u) << check.Line;
    const Performance& memory = line.Data.at("memory_free");
    if (c.memoryFree >= 0) {
      EXPECT_EQ(memory.Value, c.memoryFree);
    }
    EXPECT_EQ(memory.Unit, c.memoryUnit);
    EXPECT_EQ(memory.Min, "0");
    if (*c.absent) {
      EXPECT_EQ(line.Data.count(c.absent), 0u) << check.Line;
    }
    // What the data's own ranges say agrees with the status: an agent that graphs them alerts as the line does.
    bool critical = false;
    bool warned = false;
    for (const auto& [label, item] : line.Data) {
      critical |= item.Critical && item.Critical->Alerts(item.Value);
      warned |= item.Warn && item.Warn->Alerts(item.Value);
      if (item.Unit == "%") {
        EXPECT_EQ(item.Max, "100") << label;
      }
    }
    EXPECT_EQ(critical, c.status == PluginStatus::Critical) << check.Line;
    // A critical range may come without a warning range on the same item, so either alert counts
    // as being past OK.
    EXPECT_EQ(warned || critical, c.status != PluginStatus::Ok) << check.Line;
  }
}

TEST(PluginCheck, TheLeakNamesTheProcessAndItsTimeToTheQuotaInTheData) {
  const PluginCheck check = CheckAfter(Shipped("host-gdi-leak.scn"), 12, DefaultSettings());
  const PluginLine line = ParsePluginLine(check.Line);
  ASSERT_EQ(line.Data.count("gdi_full_in"), 1u) << check.Line;
  // The start reads the first step (7,000), the first sample the second: 7,144 at the twelfth sample, 12 more
  // every 2 s: (10,000 - 7,144) / 6 a second = 476 s.
  EXPECT_EQ(line.Data.at("gdi_full_in").Value, 476);
  EXPECT_EQ(line.Data.at("gdi_full_in").Unit, "s");
  ASSERT_TRUE(line.Data.at("gdi_full_in").Critical.has_value());
  // 900 s is 15 minutes. As the start of the range it alerts when less time is left, as the 476 s
  // here do.
  EXPECT_EQ(line.Data.at("gdi_full_in").Critical->Start, 900);
  // The count of objects is set against the session's 65,536, while the time above runs to the
  // process's own 10,000.
  EXPECT_EQ(line.Data.at("gdi_objects").Max, "65536");
  // Warning starts below the alarm itself and critical below half of it.
  EXPECT_EQ(line.Data.at("memory_free").Warn->Start, 300);
  EXPECT_EQ(line.Data.at("memory_free").Critical->Start, 150);
  // 476 / 60 is 7.9, which the text gives as 8 minutes.
  EXPECT_NE(line.Text.find("leaky.exe will reach its GDI quota in about 8 min"), std::string::npos) << line.Text;
}

TEST(PluginCheck, NothingMeasuredIsUnknown) {
  // A state that no sample has filled. Its zeros must not pass for free resources: the status is
  // Unknown, and the line has no bar and no data.
  ResourceState state;
  FakeProbe probe;
  const PluginCheck check = CheckLatestSample(state, DefaultSettings(), probe);
  EXPECT_EQ(check.Status, PluginStatus::Unknown);
  EXPECT_EQ(check.Line, "GALEMETR UNKNOWN - nothing could be measured");
}

TEST(PluginCheck, TheTableListsTheSessionThenTheSoonestFirst) {
  // The samples are taken here and not through CheckAfter, because the probe's outlooks are read
  // after the last one and the probe in CheckAfter ends with the call.
  FakeProbe probe(Shipped("host-gdi-leak.scn"));
  MonitorSettings settings = DefaultSettings();
  HeadlessMonitor monitor(probe, settings);
  probe.SetTickCount(100000);
  monitor.Start();
  for (int sample = 1; sample < 12; ++sample) {
    probe.SetTickCount(100000 + 2000 * sample);
    monitor.TakeSampleNow();
  }
  const std::string table = ProcessTableText(probe.GuiObjectOutlooks());
  std::vector<std::string> lines;
  // Relies on the table ending in a line break: each find then succeeds, and start reaches the
  // table's size after the last line.
  for (std::size_t start = 0; start < table.size();) {
    const std::size_t end = table.find('\n', start);
    lines.push_back(table.substr(start, end - start));
    start = end + 1;
  }
  // Fatal, so that the lines indexed below exist: a heading, the session and at least two more.
  ASSERT_GE(lines.size(), 4u) << table;
  EXPECT_EQ(lines[0].rfind("Image", 0), 0u) << table;
  EXPECT_NE(lines[0].find("Full in"), std::string::npos);
  EXPECT_EQ(lines[1].rfind("Session", 0), 0u) << table;
  EXPECT_EQ(lines[2].rfind("leaky.exe", 0), 0u) << table;
  EXPECT_NE(lines[2].find("6160"), std::string::npos);
  EXPECT_NE(lines[2].find("(soon)"), std::string::npos);
  // A null list is allowed and gives a sentence instead of a heading without rows.
  EXPECT_EQ(ProcessTableText(nullptr), "No process is counted.\n");
}

// In a row with an error only the mode and the refusal are compared; its format, watch and record
// values are not looked at.
struct OptionCase {
  std::vector<std::wstring> arguments;
  ProgramMode mode;
  CheckFormat format;
  std::uint32_t watch;
  const wchar_t* record;
  const char* error;  // a part of the refusal, or "" when taken
};

TEST(CommandLine, OptionsAndTheirRefusals) {
  // A value may follow as the next argument or after an equals sign, and --check may come after
  // its own options. So whether --watch fits the mode can be known only once all arguments are
  // read. 3600 is the last value taken, and -1 is read as the value of --watch, not as another
  // option.
  const OptionCase cases[] = {
      {{}, ProgramMode::Monitor, CheckFormat::Plugin, 0, L"", ""},
      {{L"--check"}, ProgramMode::Check, CheckFormat::Plugin, 0, L"", ""},
      {{L"--check", L"--watch", L"20"}, ProgramMode::Check, CheckFormat::Plugin, 20, L"", ""},
      {{L"--watch=3600", L"--check", L"--format=table"}, ProgramMode::Check, CheckFormat::Table, 3600, L"", ""},
      {{L"--check", L"--format", L"prometheus"}, ProgramMode::Check, CheckFormat::Prometheus, 0, L"", ""},
      {{L"--record", L"C:\\a b\\x.scn"}, ProgramMode::Monitor, CheckFormat::Plugin, 0, L"C:\\a b\\x.scn", ""},
      {{L"/?"}, ProgramMode::Help, CheckFormat::Plugin, 0, L"", ""},
      {{L"--check", L"--watch", L"3601"}, ProgramMode::Check, CheckFormat::Plugin, 0, L"", "0 to 3600, not 3601"},
      {{L"--check", L"--watch", L"-1"}, ProgramMode::Check, CheckFormat::Plugin, 0, L"", "not -1"},
      {{L"--check", L"--watch"}, ProgramMode::Check, CheckFormat::Plugin, 0, L"", "--watch needs a value"},
      {{L"--format=xml", L"--check"}, ProgramMode::Check, CheckFormat::Plugin, 0, L"", "not xml"},
      {{L"--watch", L"5"}, ProgramMode::Monitor, CheckFormat::Plugin, 5, L"", "an option of --check"},
      {{L"--check", L"--record", L"x.scn"}, ProgramMode::Check, CheckFormat::Plugin, 0, L"x.scn", "writes nothing"},
      {{L"--record="}, ProgramMode::Monitor, CheckFormat::Plugin, 0, L"", "needs a file name"},
      {{L"--chek"}, ProgramMode::Monitor, CheckFormat::Plugin, 0, L"", "unknown option --chek"},
  };
  for (const OptionCase& c : cases) {
    const CommandLine line = ParseCommandLine(c.arguments);
    // Narrowed character by character, which is enough for a label because the first arguments are
    // plain ASCII.
    SCOPED_TRACE(c.arguments.empty() ? std::string("(none)") : std::string(c.arguments[0].begin(), c.arguments[0].end()));
    // Checked for refused lines too: a bad --watch value after --check still leaves the mode at
    // Check.
    EXPECT_EQ(line.Mode, c.mode);
    if (*c.error) {
      EXPECT_NE(line.Error.find(c.error), std::string::npos) << line.Error;
      continue;
    }
    EXPECT_EQ(line.Error, "");
    EXPECT_EQ(line.Format, c.format);
    EXPECT_EQ(line.WatchSeconds, c.watch);
    EXPECT_EQ(line.RecordFile, c.record);
  }
}

}  // namespace
}  // namespace galemetr
