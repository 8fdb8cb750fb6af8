// The Options dialog's logic without a window: the number conversion, the control table and the OK steps in order.
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "options/options_logic.h"

namespace galemetr {
namespace {

// Leading blanks, the tab included, are passed over, then at most one sign is taken, then digits
// up to the first other character. No digit at that point gives 0, so "+-3" stops after the plus
// sign and yields 0, while "5x" and "4 5" keep what came before the stop. 70000 comes out as 70000
// - 65536 = 4464.
TEST(OptionsTextToNumber, ConvertsTheLeadingNumber) {
  struct Case {
    const wchar_t* text;
    std::int16_t expected;
  };
  const Case cases[] = {
      {L" 45", 45}, {L"+7", 7}, {L"-5", -5},   {L"5x", 5},  {L"ab", 0},   {L"", 0},
      {L"  ", 0},   {L"99", 99}, {L"-", 0},    {L"0012", 12}, {L"\t3", 3}, {L"+-3", 0},
      {L"4 5", 4},  {L"-0", 0},  {L"9999", 9999},
      // Beyond 16 bits the value wraps; the edits' limits never let it get there.
      {L"70000", 4464},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "text \"" << std::wstring(c.text) << "\"");
    EXPECT_EQ(OptionsTextToNumber(c.text), c.expected);
  }
}

// One pass over the table asks OptionsControlShown about both Windows versions, so the two totals
// come from the same entries. A control added to the table has to be reflected in the totals and,
// if it has a member, in the count of 14.
TEST(OptionsControlTable, TwentyControlsOnWindows30AndTwentySixOn31WithDistinctIds) {
  int shownOn30 = 0;
  int shownOn31 = 0;
  std::set<int> ids;
  std::set<OptionsMember> members;
  for (const OptionsControl& control : kOptionsControls) {
    SCOPED_TRACE(testing::Message() << "control id " << control.id);
    shownOn30 += OptionsControlShown(control, false) ? 1 : 0;
    shownOn31 += OptionsControlShown(control, true) ? 1 : 0;
    // insert().second is false when the id is already in the set. kOptionsStaticId is left out
    // because more than one control may carry it.
    if (control.id != kOptionsStaticId) {
      EXPECT_TRUE(ids.insert(control.id).second) << "id used twice";
    }
    if (control.member != OptionsMember::None) {
      EXPECT_TRUE(members.insert(control.member).second) << "member made twice";
    }
    // Comparing for equality checks both directions: an edit or check box without a setting fails,
    // and so does another kind of control that has one. The limit below is checked the same way.
    const bool showsSetting = control.kind == OptionsControlKind::Edit || control.kind == OptionsControlKind::CheckBox;
    EXPECT_EQ(control.setting != nullptr, showsSetting);
    EXPECT_EQ(control.limit > 0, control.kind == OptionsControlKind::Edit);
  }
  EXPECT_EQ(shownOn30, 20);
  EXPECT_EQ(shownOn31, 26);
  EXPECT_EQ(members.size(), 14u) << "every member of the dialog is made exactly once";
}

TEST(OptionsControlTable, EditsStartWithTheirSettingInDecimalOthersWithTheirLabel) {
  MonitorSettings settings;
  settings.TestSeconds = 7;
  settings.GlobalMemoryAlarm = 12345;  // longer than the edit's limit: shown whole
  settings.GdiHeapAlarm = -5;
  settings.AlarmEnabled = 1;
  std::map<int, std::wstring> texts;
  // Keyed by id, so controls sharing kOptionsStaticId overwrite one another here; the lookups
  // below use other ids. An id absent from the table would give an empty string through operator[]
  // and fail the comparison.
  for (const OptionsControl& control : kOptionsControls) texts[control.id] = OptionsInitialText(control, settings, false);
  EXPECT_EQ(texts[IDC_TEST_SECONDS_EDIT], L"7");
  EXPECT_EQ(texts[IDC_GLOBAL_MEM_EDIT], L"12345");
  EXPECT_EQ(texts[IDC_GDI_HEAP_EDIT], L"-5");
  EXPECT_EQ(texts[IDC_USER_HEAP_EDIT], L"0");
  EXPECT_EQ(texts[IDC_AUDIBLE_ALARM_BOX], L"Audible Alarm") << "a check box shows its label, not its setting";
  EXPECT_EQ(texts[IDC_THRESHOLDS_GROUP], L" Alarm Thresholds");
}

// The memory threshold's label names its unit: KB on a described machine, MB on the machine the program runs on.
// Nothing else changes with the machine.
TEST(OptionsControlTable, GlobalMemLabelNamesTheUnitInForce) {
  MonitorSettings settings;
  settings.GlobalMemoryAlarm = 300;
  std::vector<std::wstring> described;
  std::vector<std::wstring> host;
  for (const OptionsControl& control : kOptionsControls) {
    described.push_back(OptionsInitialText(control, settings, false));
    host.push_back(OptionsInitialText(control, settings, true));
  }
  int differing = 0;
  for (std::size_t i = 0; i < described.size(); ++i) {
    // Both vectors follow the table's order, so index i is the same control in each. The edit
    // holding 300 must read the same on both sides: a value converted along with the unit would
    // count as a second difference.
    if (described[i] == host[i]) continue;
    ++differing;
    EXPECT_EQ(described[i], L"Global Mem (k)");
    EXPECT_EQ(host[i], L"Global Mem (M)");
    EXPECT_EQ(kOptionsControls[i].x, 172);
    EXPECT_EQ(kOptionsControls[i].y, 36);
  }
  EXPECT_EQ(differing, 1);
}

// A dialog side that records every call in order, with what the shared state looked like at the time.
class RecordingSide : public OptionsDialogSide {
 public:
  explicit RecordingSide(const ResourceState& state) : state_(state) {}

  // Answers the tests prepare for the two Read methods. An edit with no entry reads as empty text
  // and a box with no entry as 0, because operator[] adds a default value for a missing key.
  std::map<OptionsMember, std::wstring> editTexts;
  std::map<OptionsMember, int> checkStates;
  std::vector<std::string> events;
  std::vector<MonitorSettings> saved;

  std::wstring ReadEdit(OptionsMember edit) override {
    events.push_back("read " + Name(edit));
    return editTexts[edit];
  }
  int ReadCheck(OptionsMember box) override {
    events.push_back("check " + Name(box));
    return checkStates[box];
  }
  void ShowError(std::wstring_view text) override {
    events.push_back("error " + std::string(text.begin(), text.end()));
  }
  void FocusTestSeconds() override { events.push_back("focus Test Seconds"); }
  // The note is taken at the moment of the call and the settings are copied, so changes made after
  // the save show neither in this event nor in saved.
  void SaveSettings(const MonitorSettings& settings) override {
    events.push_back("save" + ForceSampleNote());
    saved.push_back(settings);
  }
  void EndWithOk() override { events.push_back("end IDOK" + ForceSampleNote()); }
  void SetMainWindowTopmost(bool topmost) override {
    events.push_back(topmost ? "topmost" : "not topmost");
  }

 private:
  std::string ForceSampleNote() const { return state_.ForceSample ? ", sample forced" : ", no sample forced"; }

  // The names must match the strings in the expected event lists. A member outside the ten listed
  // is logged as "another member", so an unplanned read shows up as a mismatch.
  static std::string Name(OptionsMember member) {
    switch (member) {
      case OptionsMember::TestSecondsEdit: return "Test Seconds";
      case OptionsMember::GlobalMemEdit: return "Global Mem";
      case OptionsMember::GdiHeapEdit: return "GDI Heap";
      case OptionsMember::UserHeapEdit: return "User Heap";
      case OptionsMember::MenuHeapEdit: return "Menu Heap";
      case OptionsMember::StringHeapEdit: return "String Heap";
      case OptionsMember::AudibleAlarmBox: return "Audible Alarm";
      case OptionsMember::FloatOnTopBox: return "Float On Top";
      case OptionsMember::StartIconicBox: return "Start Iconic";
      case OptionsMember::WaveLogoBox: return "Wave Logo";
      default: return "another member";
    }
  }

  const ResourceState& state_;
};

// What the OK response reads on Windows 3.0, in order.
const std::vector<std::string> kReadsOn30 = {
    "read Test Seconds",   "read Global Mem",    "read GDI Heap",      "read User Heap",
    "check Audible Alarm", "check Float On Top", "check Start Iconic", "check Wave Logo",
};

std::vector<std::string> Concat(std::vector<std::string> first, const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// Settings before the OK, every field distinct from what the tests type, so that a change shows.
MonitorSettings SettingsBefore() {
  MonitorSettings s;
  s.TestSeconds = 2;
  s.GlobalMemoryAlarm = 300;
  s.UserHeapAlarm = 81;
  s.GdiHeapAlarm = 82;
  s.MenuHeapAlarm = 83;
  s.StringHeapAlarm = 84;
  s.AlarmEnabled = 7;  // any non-zero value read from the file
  s.StartIconic = 1;
  s.FloatOnTop = 1;
  s.WaveLogo = 1;
  return s;
}

// Each test gets a fresh fixture whose inputs form an acceptable answer: 45 seconds is within
// 1-60. Tests then alter just the inputs they are about. IsWin31 stays at its default unless a
// test sets it, which gives the Windows 3.0 order of reads.
class OptionsOk : public testing::Test {
 protected:
  OptionsOk() {
    side.editTexts = {{OptionsMember::TestSecondsEdit, L"45"}, {OptionsMember::GlobalMemEdit, L"512"},
                      {OptionsMember::GdiHeapEdit, L"70"},     {OptionsMember::UserHeapEdit, L"75"},
                      {OptionsMember::MenuHeapEdit, L"60"},    {OptionsMember::StringHeapEdit, L"65"}};
    side.checkStates = {{OptionsMember::AudibleAlarmBox, 1},
                        {OptionsMember::FloatOnTopBox, 0},
                        {OptionsMember::StartIconicBox, 0},
                        {OptionsMember::WaveLogoBox, 1}};
  }
  void Run() { RunOptionsOk(side, settings, state); }

  MonitorSettings settings = SettingsBefore();
  ResourceState state;
  RecordingSide side{state};
};

TEST_F(OptionsOk, AcceptedTestSecondsAreStored) {
  struct Case {
    const wchar_t* text;
    std::int16_t expected;
  };
  const Case cases[] = {{L"1", 1}, {L"45", 45}, {L"60", 60}, {L"5x", 5}, {L" +9", 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "Test Seconds \"" << std::wstring(c.text) << "\"");
    settings = SettingsBefore();
    // An accepted OK leaves ForceSample set, so without this reset the next case's save would be
    // logged as "sample forced".
    state.ForceSample = 0;
    side.events.clear();
    side.editTexts[OptionsMember::TestSecondsEdit] = c.text;
    Run();
    EXPECT_EQ(settings.TestSeconds, c.expected);
    // The two notes pin the order: the settings are saved while ForceSample is still 0, and it is
    // set before the dialog ends.
    EXPECT_EQ(side.events, Concat(kReadsOn30, {"save, no sample forced", "end IDOK, sample forced"}));
  }
}

// The settings, the saved copies and ForceSample are not reset between texts, so a change leaked
// by one text stays visible for the rest. The texts fall on both sides of the range: 61 and 99 are
// above 60, "-5" is below 1, and blank or non-numeric text converts to 0.
TEST_F(OptionsOk, RefusedTestSecondsReadNothingElseAndChangeNothing) {
  for (const wchar_t* text : {L"0", L"61", L"99", L"", L"-5", L"ab", L"  "}) {
    SCOPED_TRACE(testing::Message() << "Test Seconds \"" << std::wstring(text) << "\"");
    side.events.clear();
    side.editTexts[OptionsMember::TestSecondsEdit] = text;
    Run();
    const std::vector<std::string> expected = {"read Test Seconds", "error Test Seconds Must Be Numeric 1-60",
                                               "focus Test Seconds"};
    EXPECT_EQ(side.events, expected);
    const MonitorSettings before = SettingsBefore();
    // Comparing the whole struct byte by byte also covers any field added to MonitorSettings
    // later.
    EXPECT_EQ(std::memcmp(&settings, &before, sizeof settings), 0) << "a setting changed";
    EXPECT_TRUE(side.saved.empty());
    EXPECT_EQ(state.ForceSample, 0);
  }
}

// Thresholds have no range check, unlike Test Seconds: "ab" and empty text become 0 and a negative
// number is kept. Test Seconds stays at the fixture's 45, so the OK gets past its check and on to
// the save.
TEST_F(OptionsOk, ThresholdsTakeWhateverTheConversionYields) {
  side.editTexts[OptionsMember::GlobalMemEdit] = L"ab";
  side.editTexts[OptionsMember::GdiHeapEdit] = L"-5";
  side.editTexts[OptionsMember::UserHeapEdit] = L"";
  Run();
  EXPECT_EQ(settings.GlobalMemoryAlarm, 0);
  EXPECT_EQ(settings.GdiHeapAlarm, -5);
  EXPECT_EQ(settings.UserHeapAlarm, 0);
  ASSERT_EQ(side.saved.size(), 1u);
  EXPECT_EQ(side.saved[0].GdiHeapAlarm, -5) << "the negative threshold is what is saved";
}

// The fixture holds 60 and 65 for the Menu Heap and String Heap edits, but those are not read on
// this path, so the earlier 83 and 84 remain.
TEST_F(OptionsOk, Windows30KeepsMenuAndStringHeapsAndLeavesTheTopmostStateAlone) {
  Run();
  EXPECT_EQ(side.events, Concat(kReadsOn30, {"save, no sample forced", "end IDOK, sample forced"}));
  EXPECT_EQ(settings.MenuHeapAlarm, 83);
  EXPECT_EQ(settings.StringHeapAlarm, 84);
  ASSERT_EQ(side.saved.size(), 1u);
  EXPECT_EQ(side.saved[0].MenuHeapAlarm, 83) << "kept values are still written";
}

// The machine the program runs on has the topmost state on its Windows 3.0 path too.
TEST_F(OptionsOk, OnTheHostsWindows30PathOkSetsTheTopmostStateAfterTheEnd) {
  // IsWin31 is left alone, so the reads are those of Windows 3.0; this flag adds the topmost call
  // as the last event.
  state.IsModernHost = 1;
  for (const int floatOnTop : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "Float On Top box " << floatOnTop);
    side.events.clear();
    state.ForceSample = 0;
    side.checkStates[OptionsMember::FloatOnTopBox] = floatOnTop;
    Run();
    EXPECT_EQ(side.events, Concat(kReadsOn30, {"save, no sample forced", "end IDOK, sample forced",
                                               floatOnTop ? "topmost" : "not topmost"}));
  }
}

TEST_F(OptionsOk, Windows31ReadsEveryEditThenSavesForcesASampleEndsAndSetsTheTopmostState) {
  state.IsWin31 = 1;
  for (const int floatOnTop : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "Float On Top box " << floatOnTop);
    side.events.clear();
    side.saved.clear();
    state.ForceSample = 0;
    side.checkStates[OptionsMember::FloatOnTopBox] = floatOnTop;
    Run();
    const std::vector<std::string> expected = {"read Test Seconds",
                                               "read Global Mem",
                                               "read GDI Heap",
                                               "read User Heap",
                                               "read Menu Heap",
                                               "read String Heap",
                                               "check Audible Alarm",
                                               "check Float On Top",
                                               "check Start Iconic",
                                               "check Wave Logo",
                                               "save, no sample forced",
                                               "end IDOK, sample forced",
                                               floatOnTop ? "topmost" : "not topmost"};
    EXPECT_EQ(side.events, expected);
    ASSERT_EQ(side.saved.size(), 1u);
    // The copy taken at the save, not the live settings: it proves that these values had been
    // stored before SaveSettings was called. Here 60 and 65 do replace the 83 and 84 of
    // SettingsBefore.
    const MonitorSettings& s = side.saved[0];
    EXPECT_EQ(s.TestSeconds, 45);
    EXPECT_EQ(s.GlobalMemoryAlarm, 512);
    EXPECT_EQ(s.GdiHeapAlarm, 70);
    EXPECT_EQ(s.UserHeapAlarm, 75);
    EXPECT_EQ(s.MenuHeapAlarm, 60);
    EXPECT_EQ(s.StringHeapAlarm, 65);
    EXPECT_EQ(s.FloatOnTop, floatOnTop);
  }
}

// The settings carry over from case to case, and AlarmEnabled starts at 7, so the first case shows
// that a checked box stores 1 rather than leaving the old non-zero value. In the last case 2
// becomes 0: only the state 1 counts as checked.
TEST_F(OptionsOk, EachCheckBoxBecomesExactlyOneOrZero) {
  struct Case {
    const char* name;
    int audible, floatOnTop, startIconic, wave;
    std::int16_t expected[4];
  };
  const Case cases[] = {
      {"alternate on", 1, 0, 1, 0, {1, 0, 1, 0}},
      {"alternate off", 0, 1, 0, 1, {0, 1, 0, 1}},
      {"only Wave Logo", 0, 0, 0, 1, {0, 0, 0, 1}},
      {"a state other than checked counts as off", 2, 2, 1, 2, {0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    side.checkStates = {{OptionsMember::AudibleAlarmBox, c.audible},
                        {OptionsMember::FloatOnTopBox, c.floatOnTop},
                        {OptionsMember::StartIconicBox, c.startIconic},
                        {OptionsMember::WaveLogoBox, c.wave}};
    Run();
    EXPECT_EQ(settings.AlarmEnabled, c.expected[0]);
    EXPECT_EQ(settings.FloatOnTop, c.expected[1]);
    EXPECT_EQ(settings.StartIconic, c.expected[2]);
    EXPECT_EQ(settings.WaveLogo, c.expected[3]);
  }
}

}  // namespace
}  // namespace galemetr
