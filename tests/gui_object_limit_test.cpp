// Tests of the rule that reads GDI and USER against the limit that bites, and of the words that name it.
#include "sampling/gui_object_limit.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace galemetr {
namespace {

// Runs three pure functions over tables of cases: which of two limits, the session's table or one
// process's quota, has the smaller share free; how a registry quota is held in range; and how the
// result is worded. Each table row carries its input and the full expected answer, and a loop
// traces the row's name or input so that a failure points to it. The limit is picked in numbers
// first and worded from a separate report, so the wording cases build their reports by hand. An
// absent registry quota counts as 10,000 throughout.
constexpr std::optional<std::uint32_t> kOwnQuota;  // the registry names none

// With `counted` false the counts are still filled in, so a case shows whether they are wrongly
// read: 9,999 of 10,000 would beat any session figure in its row.
ProcessGuiObjects Process(std::uint32_t id, std::uint32_t gdi, std::uint32_t user, bool counted = true) {
  return {id, gdi, user, counted};
}

TEST(TighterGuiLimit, ReadsAgainstWhicheverLimitLeavesTheSmallerShareFree) {
  struct Case {
    const char* name;
    GuiObjectKind kind;
    // Nothing here makes the sum of the counted processes stand in: 30,000 + 30,000 gives 60,000,
    // and the uncounted 5,000 is left out.
    std::optional<std::uint32_t> session;
    std::vector<ProcessGuiObjects> processes;
    std::optional<std::uint32_t> registryQuota;
    // Free objects first, then the limit, where 65,536 is written as 0. Free stops at 65,535 when
    // nothing is in use, and at 0 when the count is above the limit.
    std::optional<HeapSpaces> spaces;  // nothing: not measured
    bool isSession;
    // 0 whenever the session is the one reported.
    std::uint32_t processId;
    // The count as it was read, not held at the limit: 70,000 is still reported against 65,536.
    std::uint32_t objects;
    // The limit in full, so 65,536 here goes with size 0 in `spaces`.
    std::uint32_t limit;
  };
  // Shares decide, not counts. In "process tighter" the session's 12,000 leave 53,536 of 65,536
  // free, about 82 %, while process 8 leaves 500 of 10,000, 5 %, so process 8 is reported although
  // it holds fewer objects.
  const Case cases[] = {
      {"session tighter", GuiObjectKind::Gdi, 60000, {Process(4, 5000, 10)}, kOwnQuota, HeapSpaces{5536, 0}, true,
       0, 60000, 65536},
      {"process tighter", GuiObjectKind::Gdi, 12000, {Process(4, 3000, 0), Process(8, 9500, 0), Process(12, 10, 0)},
       kOwnQuota, HeapSpaces{500, 10000}, false, 8, 9500, 10000},
      {"the user kind reads the user counts", GuiObjectKind::User, 2000,
       {Process(4, 9900, 100), Process(8, 0, 7000)}, kOwnQuota, HeapSpaces{3000, 10000}, false, 8, 7000, 10000},
      {"the registry's quota", GuiObjectKind::Gdi, 12000, {Process(8, 9500, 0)}, 20000, HeapSpaces{10500, 20000},
       false, 8, 9500, 20000},
      {"a quota of the whole table is size 0, and a tie goes to the session", GuiObjectKind::Gdi, 30000,
       {Process(8, 30000, 0)}, 65536, HeapSpaces{35536, 0}, true, 0, 30000, 65536},
      {"a quota beyond the table is held at the table", GuiObjectKind::Gdi, 1000, {Process(8, 900, 0)}, 100000,
       HeapSpaces{64536, 0}, true, 0, 1000, 65536},
      {"a USER quota beyond 18,000 is held at 18,000", GuiObjectKind::User, 1000, {Process(8, 0, 17000)}, 30000,
       HeapSpaces{1000, 18000}, false, 8, 17000, 18000},
      {"a process that cannot be opened is skipped", GuiObjectKind::Gdi, 12000,
       {Process(4, 9999, 9999, false), Process(8, 100, 0)}, kOwnQuota, HeapSpaces{53536, 0}, true, 0, 12000, 65536},
      {"a process above its quota leaves 0, no wrap", GuiObjectKind::Gdi, 20000, {Process(8, 12000, 0)}, kOwnQuota,
       HeapSpaces{0, 10000}, false, 8, 12000, 10000},
      {"a session above its table leaves 0, no wrap", GuiObjectKind::Gdi, 70000, {Process(8, 100, 0)}, kOwnQuota,
       HeapSpaces{0, 0}, true, 0, 70000, 65536},
      {"the first of two equally loaded processes", GuiObjectKind::Gdi, 20000,
       {Process(4, 9000, 0), Process(8, 9000, 0)}, kOwnQuota, HeapSpaces{1000, 10000}, false, 4, 9000, 10000},
      {"an empty list reads the session", GuiObjectKind::Gdi, 1200, {}, kOwnQuota, HeapSpaces{64336, 0}, true, 0,
       1200, 65536},
      {"nothing in use holds 65535 free", GuiObjectKind::User, 0, {}, kOwnQuota, HeapSpaces{65535, 0}, true, 0, 0,
       65536},
      {"without a session count the counted processes' sum stands for it", GuiObjectKind::Gdi, std::nullopt,
       {Process(4, 30000, 0), Process(8, 30000, 0), Process(12, 5000, 0, false)}, 65536, HeapSpaces{5536, 0}, true,
       0, 60000, 65536},
      {"without a session count a process can still be tighter", GuiObjectKind::Gdi, std::nullopt,
       {Process(4, 500, 0), Process(8, 9000, 0)}, kOwnQuota, HeapSpaces{1000, 10000}, false, 8, 9000, 10000},
      {"an empty list and no session count: not measured", GuiObjectKind::Gdi, std::nullopt, {}, kOwnQuota,
       std::nullopt, true, 0, 0, 0},
      {"no process counted and no session count: not measured", GuiObjectKind::Gdi, std::nullopt,
       {Process(4, 100, 100, false)}, kOwnQuota, std::nullopt, true, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<GuiLimitReading> reading = TighterGuiLimit(c.kind, c.session, c.processes, c.registryQuota);
    // Must stop the test here on a mismatch, since both optionals are dereferenced below.
    ASSERT_EQ(reading.has_value(), c.spaces.has_value());
    // An unmeasured row ends here; its remaining expected values are never compared.
    if (!reading) continue;
    EXPECT_EQ(reading->Spaces, *c.spaces);
    EXPECT_EQ(reading->Report.IsSession, c.isSession);
    EXPECT_EQ(reading->Report.ProcessId, c.processId);
    EXPECT_EQ(reading->Report.Objects, c.objects);
    EXPECT_EQ(reading->Report.Limit, c.limit);
  }
}

GuiLimitReport Report(bool isSession, const char* name, std::uint32_t processId, std::uint32_t objects,
                      std::uint32_t limit) {
  GuiLimitReport report;
  report.IsSession = isSession;
  report.ProcessId = processId;
  // Copies at most one character less than the array holds, and strncpy fills the rest of that
  // range with zeros after a shorter name.
  std::strncpy(report.ImageName.data(), name, report.ImageName.size() - 1);
  report.Objects = objects;
  report.Limit = limit;
  return report;
}

// Windows' ranges, at each end and one past: GDI 256 to 65,536, USER 200 to 18,000, 10,000 when absent; a
// value outside is taken at the nearest end and said with the registry's figure.
TEST(EffectiveQuota, HoldsTheRegistrysFigureInWindowsRangeAndSaysWhenItDid) {
  struct Case {
    GuiObjectKind kind;
    std::optional<std::uint32_t> registry;
    std::uint32_t quota;
    // Empty when the registry's figure is used as it stands or is absent.
    const char* said;
  };
  const Case cases[] = {
      {GuiObjectKind::User, 199, 200, "USER quota 200 (registry 199)"},
      {GuiObjectKind::User, 200, 200, ""},
      {GuiObjectKind::User, 18000, 18000, ""},
      {GuiObjectKind::User, 18001, 18000, "USER quota 18,000 (registry 18,001)"},
      {GuiObjectKind::User, 30000, 18000, "USER quota 18,000 (registry 30,000)"},
      {GuiObjectKind::User, 0, 200, "USER quota 200 (registry 0)"},
      {GuiObjectKind::User, std::nullopt, 10000, ""},
      {GuiObjectKind::Gdi, 255, 256, "GDI quota 256 (registry 255)"},
      {GuiObjectKind::Gdi, 256, 256, ""},
      {GuiObjectKind::Gdi, 65536, 65536, ""},
      {GuiObjectKind::Gdi, 65537, 65536, "GDI quota 65,536 (registry 65,537)"},
      {GuiObjectKind::Gdi, 0, 256, "GDI quota 256 (registry 0)"},
      {GuiObjectKind::Gdi, 4294967295u, 65536, "GDI quota 65,536 (registry 4,294,967,295)"},
      {GuiObjectKind::Gdi, std::nullopt, 10000, ""},
  };
  for (const Case& c : cases) {
    // An absent quota is traced as 4294967295, because -1 is converted to the unsigned type; the
    // GDI row with that very figure reads the same.
    SCOPED_TRACE(testing::Message() << GuiObjectKindName(c.kind) << " " << c.registry.value_or(-1));
    EXPECT_EQ(EffectiveQuota(c.kind, c.registry), c.quota);
    // Filled beforehand so that the rows expecting "" prove the text was cleared, not merely left
    // alone. The longest expected text takes 41 characters and its terminator.
    char text[48] = "unchanged";
    DescribeHeldQuota(c.kind, c.registry, text);
    EXPECT_STREQ(text, c.said);
  }
}

TEST(DescribeGuiLimit, NamesTheLimitAndItsCountsInGroupsOfThree) {
  struct Case {
    const char* name;
    GuiLimitReport report;
    GuiObjectKind kind;
    // Size of the buffer, terminator included: a room of 10 keeps the nine characters of "Session:
    // ".
    std::size_t room;
    const char* text;
  };
  // The reports carry no growth, so each text ends at the kind. An empty name falls back to the
  // process id, and 1,005 guards the zeros inside a group, which would otherwise read 1,5.
  const Case cases[] = {
      {"a process", Report(false, "explorer.exe", 4, 1234, 10000), GuiObjectKind::Gdi, 128,
       "explorer.exe: 1,234 of 10,000 GDI objects"},
      {"the session", Report(true, "", 0, 12345, 65536), GuiObjectKind::User, 128,
       "Session: 12,345 of 65,536 USER objects"},
      {"small and large figures", Report(true, "", 0, 999, 1000000), GuiObjectKind::Gdi, 128,
       "Session: 999 of 1,000,000 GDI objects"},
      {"zero padded groups", Report(false, "a.exe", 4, 1005, 10000), GuiObjectKind::Gdi, 128,
       "a.exe: 1,005 of 10,000 GDI objects"},
      {"a process whose name could not be read", Report(false, "", 4242, 0, 10000), GuiObjectKind::User, 128,
       "Process 4242: 0 of 10,000 USER objects"},
      {"cut to the room given, and ended", Report(true, "", 0, 12345, 65536), GuiObjectKind::Gdi, 10, "Session: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Holds no zero at the start, so the string read back below ends only where DescribeGuiLimit
    // ended it.
    std::vector<char> text(c.room, 'x');
    DescribeGuiLimit(c.report, c.kind, text);
    EXPECT_EQ(std::string(text.data()), c.text);
  }
}

}  // namespace
}  // namespace galemetr
