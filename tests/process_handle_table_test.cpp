// The handle table: each process opened once and kept while listed, closed when it ends or leaves, opened anew
// for an id given to another process, and what a pass costs at a desktop's and a terminal server's size.
#include "sampling/process_handle_table.h"

#include <gtest/gtest.h>

#include "tests/counted_process_calls.h"

namespace galemetr {
namespace {

using test::CountedProcessCalls;
using test::ProcessCallCounts;

const ProcessGuiObjects* Find(const ProcessPass& pass, std::uint32_t id) {
  for (const ProcessGuiObjects& process : pass.Processes) {
    if (process.ProcessId == id) return &process;
  }
  return nullptr;
}

// The calls of the first pass and of a steady one, at the sizes the benchmark prints.
TEST(ProcessHandleTable, SteadyPassListsOnceAndCountsTwicePerProcess) {
  struct Case {
    std::size_t processes;
    ProcessCallCounts first, steady;
  };
  const Case cases[] = {
      {300, {1, 300, 300, 600, 0}, {1, 0, 0, 600, 0}},
      // 2,000 outgrow the first room of 512 twice: the list is read again at 1,024 and at 2,048.
      {2000, {3, 2000, 2000, 4000, 0}, {1, 0, 0, 4000, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.processes);
    CountedProcessCalls calls(c.processes);
    ProcessHandleTable table(calls);
    EXPECT_EQ(table.CountProcesses().Processes.size(), c.processes);
    EXPECT_EQ(calls.TakeCalls(), c.first);
    const ProcessPass pass = table.CountProcesses();
    EXPECT_EQ(calls.TakeCalls(), c.steady);
    EXPECT_EQ(table.OpenHandles(), c.processes);
    ASSERT_EQ(pass.Processes.size(), c.processes);
    const ProcessGuiObjects* seventh = Find(pass, 28);
    ASSERT_NE(seventh, nullptr);
    EXPECT_EQ(seventh->GdiObjects, 7u);
    EXPECT_EQ(seventh->UserObjects, 7u);
    EXPECT_EQ(seventh->Started, 1007u);
    EXPECT_TRUE(seventh->Counted);
  }
}

TEST(ProcessHandleTable, ProcessThatEndsHasItsHandleClosed) {
  CountedProcessCalls calls(3);
  {
    ProcessHandleTable table(calls);
    table.CountProcesses();
    calls.running.erase(calls.running.begin() + 1);  // process 8 ends
    calls.TakeCalls();
    const ProcessPass pass = table.CountProcesses();
    EXPECT_EQ(calls.TakeCalls(), (ProcessCallCounts{1, 0, 0, 4, 1}));
    EXPECT_EQ(pass.Processes.size(), 2u);
    EXPECT_EQ(Find(pass, 8), nullptr);
    EXPECT_EQ(calls.open.size(), 2u);
  }
  // The table closes what it holds when it goes, and never a handle twice.
  EXPECT_TRUE(calls.open.empty());
  EXPECT_EQ(calls.closesOfUnknownHandles, 0u);
}

// Another process given the same id: between two passes (the id left the list), or while the old handle was
// still listed, which the platform then refuses to count through.
TEST(ProcessHandleTable, IdReusedWithAnotherStartTimeOpensANewHandle) {
  for (const bool seenGone : {true, false}) {
    SCOPED_TRACE(seenGone ? "left the list for a pass" : "replaced within one interval");
    CountedProcessCalls calls(2);
    ProcessHandleTable table(calls);
    table.CountProcesses();
    const auto oldHandle = calls.open.begin()->first;
    calls.running[0] = {4, 5000, 9, 3};
    if (seenGone) {
      const auto later = calls.running[0];
      calls.running.erase(calls.running.begin());
      table.CountProcesses();
      calls.running.insert(calls.running.begin(), later);
    } else {
      // The old handle's count is refused: it is closed, and the pass reports the id as not counted.
      const ProcessPass refused = table.CountProcesses();
      ASSERT_NE(Find(refused, 4), nullptr);
      EXPECT_FALSE(Find(refused, 4)->Counted);
    }
    calls.TakeCalls();
    const ProcessPass pass = table.CountProcesses();
    EXPECT_EQ(calls.TakeCalls(), (ProcessCallCounts{1, 1, 1, 4, 0}));
    const ProcessGuiObjects* reused = Find(pass, 4);
    ASSERT_NE(reused, nullptr);
    EXPECT_EQ(reused->Started, 5000u);
    EXPECT_EQ(reused->GdiObjects, 9u);
    EXPECT_TRUE(reused->Counted);
    EXPECT_EQ(calls.open.count(oldHandle), 0u);
    EXPECT_EQ(calls.open.size(), 2u);
  }
}

// A process that cannot be opened is listed as not counted and tried again at the next pass.
TEST(ProcessHandleTable, ProcessThatCannotBeOpenedIsTriedAgain) {
  CountedProcessCalls calls(2);
  calls.refusedOpens = {8};
  ProcessHandleTable table(calls);
  const ProcessPass first = table.CountProcesses();
  ASSERT_NE(Find(first, 8), nullptr);
  EXPECT_FALSE(Find(first, 8)->Counted);
  EXPECT_EQ(table.OpenHandles(), 1u);
  calls.refusedOpens.clear();
  calls.TakeCalls();
  const ProcessPass second = table.CountProcesses();
  EXPECT_EQ(calls.TakeCalls(), (ProcessCallCounts{1, 1, 1, 4, 0}));
  EXPECT_TRUE(Find(second, 8)->Counted);
}

// The cap: 4,096 processes are all counted, the 4,097th is not, and the room stops at the cap.
TEST(ProcessHandleTable, CountsUpToTheCapAndNoFurther) {
  for (const std::size_t processes : {std::size_t{4096}, std::size_t{4097}}) {
    SCOPED_TRACE(processes);
    CountedProcessCalls calls(processes);
    ProcessHandleTable table(calls);
    EXPECT_EQ(table.CountProcesses().Processes.size(), 4096u);
    EXPECT_EQ(table.Room(), 4096u);
    EXPECT_EQ(calls.open.size(), 4096u);
  }
}

TEST(ProcessHandleTable, StartsWithADesktopsRoom) {
  CountedProcessCalls calls(300);
  ProcessHandleTable table(calls);
  table.CountProcesses();
  EXPECT_EQ(table.Room(), 512u);
}

// A platform that cannot count GUI objects: nothing is kept open, and the pass says so.
TEST(ProcessHandleTable, PlatformThatCannotCountKeepsNothingOpen) {
  struct CannotCount final : ProcessCalls {
    std::optional<std::size_t> ListProcesses(std::span<std::uint32_t> ids) override {
      ids[0] = 4;
      ids[1] = 8;
      return 2;
    }
    Handle Open(std::uint32_t id) override { ++opened; return id; }
    std::uint64_t StartTime(Handle) override { return 1; }
    GuiCount CountGuiObjects(Handle, GuiObjectKind) override { return {GuiCountStatus::NotImplemented, 0}; }
    void Close(Handle) override { ++closed; }
    int opened = 0, closed = 0;
  } calls;
  ProcessHandleTable table(calls);
  const ProcessPass pass = table.CountProcesses();
  EXPECT_EQ(pass.Status, GuiCountStatus::NotImplemented);
  EXPECT_TRUE(pass.Processes.empty());
  EXPECT_EQ(calls.opened, 1);
  EXPECT_EQ(calls.closed, 1);
  EXPECT_EQ(table.OpenHandles(), 0u);
}

}  // namespace
}  // namespace galemetr
