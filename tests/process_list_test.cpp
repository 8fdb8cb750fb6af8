// The "GUI Objects by Process" window's rows and their order from a described list of processes.
#include "display/process_list.h"
#include "display/process_row_words.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "sampling/gui_object_source.h"
#include "tests/allocation_counter.h"

namespace galemetr {
namespace {

class Names final : public GuiObjectSource {
 public:
  std::map<std::uint32_t, std::string> names{{4242, "leaky.exe"}, {1000, "explorer.exe"}, {77, "chat.exe"}};
  SessionGuiObjects CountSession() override { return {}; }
  ProcessPass CountProcesses() override { return {}; }
  GuiObjectQuotas ReadQuotas() override { return {}; }
  void ReadImageName(std::uint32_t processId, std::span<char> name) override {
    const std::string found = names.count(processId) ? names[processId] : "";
    std::strncpy(name.data(), found.c_str(), name.size());
  }
};

std::vector<std::string> Columns(const ProcessRowText& row) {
  std::vector<std::string> columns;
  for (const auto& column : row.columns) columns.emplace_back(column.data());
  return columns;
}

// Under the table, the quotas Windows takes at an end of their range, with the registry's figures; nothing for a
// quota within its range or absent.
TEST(ProcessList, SaysWhichQuotaIsHeldAtAnEndOfItsRange) {
  struct Case {
    GuiObjectQuotas quotas;
    const char* note;
  };
  const Case cases[] = {
      {{std::nullopt, 30000}, "USER quota 18,000 (registry 30,000)"},
      {{0, 30000}, "GDI quota 256 (registry 0), USER quota 18,000 (registry 30,000)"},
      {{12000, 18000}, ""},
      {{}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    Names names;
    GuiObjectHistory history;
    const ProcessGuiObjects process{4242, 100, 100, true, 1};
    history.Record(0, {100u, 100u}, std::span(&process, 1), c.quotas, names);
    std::vector<const TrackedProcess*> order;
    ProcessListText list;
    BuildProcessList(history, order, list);
    EXPECT_STREQ(list.quotaNote.data(), c.note);
  }
}

TEST(ProcessList, TheSessionThenTheSoonestThenTheHighestShare) {
  Names names;
  GuiObjectHistory history;
  // 3.6 seconds a sample: one object a sample is 1,000 an hour.
  for (std::uint32_t n = 0; n < 12; ++n) {
    const ProcessGuiObjects processes[] = {
        {1000, 2500, 1800, true, 1},            // flat, the higher share of the two flat ones
        {77, 300, 9000u - 11u + n, true, 1},     // USER: 9,000 of 10,000 at 1,000 an hour, an hour
        {4242, 9750u - 11u + 5u * n, 40, true, 1},  // GDI: 9,794 at 5,000 an hour, about 2 min
        {12, 100, 100, true, 1},                // unnamed
    };
    history.Record(n * 3600, {12000u + n, 9000}, processes, {}, names);
  }
  std::vector<const TrackedProcess*> order;
  order.reserve(kMaxTrackedProcesses);
  ProcessListText list;
  BuildProcessList(history, order, list);

  EXPECT_EQ(Columns(list.session),
            (std::vector<std::string>{"Session", "", "12,011", "9,000", "19% GDI", "+1,000", "about 2 days"}));
  ASSERT_EQ(list.shown, 4u);
  EXPECT_EQ(list.more, 0u);
  EXPECT_EQ(Columns(list.rows[0]),
            (std::vector<std::string>{"leaky.exe", "4242", "9,794", "40", "98% GDI", "+5,000", "about 2 min"}));
  EXPECT_TRUE(list.rows[0].fullSoon);
  EXPECT_EQ(Columns(list.rows[1]),
            (std::vector<std::string>{"chat.exe", "77", "300", "9,000", "90% USER", "+1,000", "about 60 min"}));
  EXPECT_FALSE(list.rows[1].fullSoon);
  EXPECT_EQ(Columns(list.rows[2]),
            (std::vector<std::string>{"explorer.exe", "1000", "2,500", "1,800", "25% GDI", "-", "-"}));
  EXPECT_EQ(Columns(list.rows[3]),
            (std::vector<std::string>{"Process 12", "12", "100", "100", "1% GDI", "-", "-"}));
}

TEST(ProcessList, ShowsFifteenRowsCountsTheRestAndAllocatesNothingOnceReserved) {
  Names names;
  GuiObjectHistory history;
  std::vector<ProcessGuiObjects> processes;
  for (std::uint32_t id = 1; id <= 300; ++id) processes.push_back({id * 4, id, 1, true, 1});
  history.Record(0, {std::nullopt, std::nullopt}, processes, {}, names);
  std::vector<const TrackedProcess*> order;
  order.reserve(kMaxTrackedProcesses);
  ProcessListText list;
  const std::uint64_t before = test::AllocationCount();
  BuildProcessList(history, order, list);
  EXPECT_EQ(test::AllocationCount(), before);
  EXPECT_EQ(list.shown, 15u);
  EXPECT_EQ(list.more, 285u);
  EXPECT_STREQ(list.rows[0].columns[1].data(), "1200");  // the most GDI objects first
  EXPECT_STREQ(list.rows[14].columns[1].data(), "1144");
  EXPECT_STREQ(list.session.columns[0].data(), "");

  // Scrolled: the rows from the 286th of the order on, the last place that keeps fifteen rows; none below.
  for (const std::size_t first : {285u, 286u, 1000u}) {
    SCOPED_TRACE(first);
    BuildProcessList(history, order, list, first);
    EXPECT_EQ(list.first, 285u);
    EXPECT_EQ(list.shown, 15u);
    EXPECT_EQ(list.more, 0u);
    EXPECT_STREQ(list.rows[0].columns[1].data(), "60");
    EXPECT_STREQ(list.rows[14].columns[1].data(), "4");
  }
  BuildProcessList(history, order, list, 284);
  EXPECT_EQ(list.more, 1u);
}

// What a refresh repaints: the cells whose text changed, a whole line whose colour changed, the footer when its
// text changed, and nothing for lists that show the same.
TEST(ProcessList, CellsThatDifferAreTheOnesShownDifferently) {
  ProcessListText before;
  std::strcpy(before.session.columns[2].data(), "12,011");
  std::strcpy(before.rows[0].columns[0].data(), "leaky.exe");
  std::strcpy(before.rows[0].columns[5].data(), "+5,000");
  before.shown = 1;
  before.total = 1;
  struct Case {
    const char* name;
    void (*change)(ProcessListText&);
    std::size_t line;
    std::uint8_t columns;
  };
  const Case cases[] = {
      {"the session's GDI", [](ProcessListText& l) { std::strcpy(l.session.columns[2].data(), "12,012"); }, 0, 0x04},
      {"a row's growth", [](ProcessListText& l) { std::strcpy(l.rows[0].columns[5].data(), "+5,001"); }, 1, 0x20},
      {"a row's colour", [](ProcessListText& l) { l.rows[0].fullSoon = true; }, 1, 0x7F},
      {"a second row", [](ProcessListText& l) { std::strcpy(l.rows[1].columns[1].data(), "88"); }, 2, 0x02},
      {"the last row", [](ProcessListText& l) { std::strcpy(l.rows[14].columns[6].data(), "-"); }, 15, 0x40},
      {"more below", [](ProcessListText& l) { l.more = 3; }, kFooterLine, 0x01},
      {"none counted", [](ProcessListText& l) { l.shown = 0; }, kFooterLine, 0x01},
      {"the quotas' note", [](ProcessListText& l) { std::strcpy(l.quotaNote.data(), "GDI quota 256"); }, kFooterLine, 0x01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcessListText after = before;
    c.change(after);
    const ChangedCells changed = CellsThatDiffer(before, after);
    EXPECT_TRUE(changed.Any());
    for (std::size_t line = 0; line < kProcessListLines; ++line) {
      EXPECT_EQ(changed.lines[line], line == c.line ? c.columns : 0) << "line " << line;
    }
  }
  // The total and the place of the first row are the scroll bar's, not the table's.
  ProcessListText same = before;
  same.total = 40;
  EXPECT_FALSE(CellsThatDiffer(before, same).Any());
}

}  // namespace
}  // namespace galemetr

namespace galemetr {
namespace {

ProcessRowText RowOf(std::initializer_list<const char*> columns) {
  ProcessRowText row;
  std::size_t index = 0;
  for (const char* column : columns) std::strncpy(row.columns[index++].data(), column, kImageNameSize - 1);
  return row;
}

// A screen reader hears a row's columns in order, each after its heading: the session has no id, a dash is
// "unknown", an image name in UTF-8 stays whole.
TEST(ProcessRowWords, TheColumnsInOrderAfterTheirHeadings) {
  struct Case {
    const char* name;
    ProcessRowText row;
    std::wstring spokenName;
    std::wstring words;
  };
  const Case cases[] = {
      {"a process with its forecast", RowOf({"leaky.exe", "6160", "7,096", "200", "70% GDI", "+21,600", "about 8 min"}),
       L"leaky.exe", L"Id 6160, GDI 7,096, USER 200, Quota 70% GDI, Growth an hour +21,600, Full in about 8 min"},
      {"the session, no growth yet", RowOf({"Session", "", "9,000", "5,000", "13% GDI", "-", "-"}), L"Session",
       L"GDI 9,000, USER 5,000, Quota 13% GDI, Growth an hour unknown, Full in unknown"},
      {"a name beyond ASCII", RowOf({"\xC3\xA9" "diteur.exe", "12", "1", "2", "0% USER", "-", "-"}),
       L"\u00E9diteur.exe", L"Id 12, GDI 1, USER 2, Quota 0% USER, Growth an hour unknown, Full in unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ProcessRowName(c.row), c.spokenName);
    EXPECT_EQ(ProcessRowWords(c.row), c.words);
  }
}

}  // namespace
}  // namespace galemetr
