// Tests of the fake probe's own rules: the timeline's steps, the walk of its heap list, its records and clock.
#include "sampling/fake_probe.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace galemetr {
namespace {

// The one block whose size the timeline changes; the steps and the readings have to name the same
// handle.
constexpr Handle16 kBlock = 0x0506;

FakeBlock Block(Handle16 handle, std::uint32_t size) {
  FakeBlock block;
  block.hBlock = handle;
  block.dwBlockSize = size;
  return block;
}

// Gives the size the probe reports for a block, or 1 when the read fails. The result of the read
// is not looked at: failure shows by the preset 1 still standing, so a block that is really of
// size 1 could not be told from a failed read.
std::uint32_t BlockSize(FakeProbe& probe, Handle16 handle) {
  GLOBALENTRY entry;
  entry.dwSize = kGlobalEntrySize;
  entry.dwBlockSize = 1;  // what a failed read leaves
  probe.ReadBlockEntry(handle, entry);
  return entry.dwBlockSize;
}

TEST(FakeProbeTimelineTest, EachFreeSpaceReadingAfterTheFirstMovesOneStepAndTheLastHolds) {
  FakeMachine machine;
  machine.globalHeap = {Block(kBlock, 20000)};
  // The second step stands for two readings. An absent heap value makes that module's reading
  // absent, for this step alone. A block size without a value makes the block's read fail, and
  // block changes carry over: the last step names no block, yet the read still fails there.
  machine.timeline = {
      FakeStep{.freeBytes = 100, .gdi = HeapSpaces{1, 0}, .user = HeapSpaces{2, 0}, .blockSizes = {}},
      FakeStep{.freeBytes = 200, .gdi = std::nullopt, .user = HeapSpaces{3, 0}, .blockSizes = {{kBlock, 30000}},
               .repeat = 2},
      FakeStep{.freeBytes = 300, .gdi = HeapSpaces{4, 0}, .user = std::nullopt, .blockSizes = {{kBlock, {}}}},
      FakeStep{.freeBytes = 400, .blockSizes = {}},
  };
  FakeProbe probe(machine);

  struct Expected {
    std::uint64_t freeBytes;
    std::optional<HeapSpaces> gdi;
    std::optional<HeapSpaces> user;
    std::uint32_t blockSize;  // 1: the read failed
  };
  // Before any free-space reading the first step stands.
  EXPECT_EQ(probe.ReadHeapSpaces(kFakeGdiModule), (HeapSpaces{1, 0}));
  // The first reading stays on the first step, the second and third share the repeated one, the
  // fourth and fifth move on, and the sixth finds no further step and stays on the last.
  const Expected expected[] = {{100, HeapSpaces{1, 0}, HeapSpaces{2, 0}, 20000},
                               {200, std::nullopt, HeapSpaces{3, 0}, 30000},
                               {200, std::nullopt, HeapSpaces{3, 0}, 30000},
                               {300, HeapSpaces{4, 0}, std::nullopt, 1},
                               {400, HeapSpaces{}, HeapSpaces{}, 1},
                               {400, HeapSpaces{}, HeapSpaces{}, 1}};
  int reading = 0;
  for (const Expected& step : expected) {
    SCOPED_TRACE(testing::Message() << "free-space reading " << ++reading);
    // This reading has to come first in each round, since it alone moves the timeline; the heap
    // and block readings after it see the step it reached.
    EXPECT_EQ(probe.ReadFreeSpace(), step.freeBytes);
    EXPECT_EQ(probe.ReadHeapSpaces(kFakeGdiModule), step.gdi);
    EXPECT_EQ(probe.ReadHeapSpaces(kFakeUserModule), step.user);
    EXPECT_EQ(BlockSize(probe, kBlock), step.blockSize);
  }
  // An unknown module gives zero spaces, which differs from the absent value of a failed reading.
  EXPECT_EQ(probe.ReadHeapSpaces(0x7777), (HeapSpaces{}));
}

TEST(FakeProbeWalkTest, WalksTheListAndFailsAtTheEndAtChosenCallsAndOnAWrongRecordSize) {
  FakeMachine machine;
  machine.globalHeap = {Block(0x10, 1), Block(0x20, 2), Block(0x30, 3)};
  // Counted from 1 over the NextGlobalBlock calls alone; FirstGlobalBlock does not count.
  machine.failingNextCalls = {2};
  FakeProbe probe(machine);
  GLOBALENTRY entry;
  entry.dwSize = kGlobalEntrySize;

  ASSERT_TRUE(probe.FirstGlobalBlock(entry));
  EXPECT_EQ(entry.hBlock, 0x10);
  ASSERT_TRUE(probe.NextGlobalBlock(entry));
  EXPECT_EQ(entry.hBlock, 0x20);
  EXPECT_FALSE(probe.NextGlobalBlock(entry));  // the second call fails and leaves the walk where it was
  EXPECT_EQ(entry.hBlock, 0x20);
  // The walk goes on from 0x20, so the failure cost a call but skipped no block.
  ASSERT_TRUE(probe.NextGlobalBlock(entry));
  EXPECT_EQ(entry.hBlock, 0x30);
  EXPECT_FALSE(probe.NextGlobalBlock(entry));

  // A refused record is not filled in: the handle is still 0 after the call.
  GLOBALENTRY wrongSize;
  wrongSize.dwSize = 32;
  EXPECT_FALSE(probe.FirstGlobalBlock(wrongSize));
  EXPECT_EQ(wrongSize.hBlock, 0);
}

TEST(FakeProbeTest, ModulesMatchWithoutRegardToCaseAndTheLogStaysOffUntilStarted) {
  FakeProbe probe;
  EXPECT_EQ(probe.FindModule("user"), kFakeUserModule);
  EXPECT_EQ(probe.FindModule("Gdi"), kFakeGdiModule);
  EXPECT_EQ(probe.FindModule("KERNEL"), 0);
  // The three lookups above left no entry, as the log had not been started.
  EXPECT_TRUE(probe.CallLog().empty());

  probe.StartCallLog();
  probe.FindModule("GDI");
  probe.UnlockBlock(0x1A);
  EXPECT_EQ(probe.CallLog(), (std::vector<std::string>{"FindModule(GDI)", "UnlockBlock(0x001A)"}));
}

TEST(FakeProbeTest, AFixedClockStaysAndARunningOneGoesOnFromTheSetTick) {
  FakeProbe probe;
  probe.SetTickCount(5000);
  EXPECT_EQ(probe.ReadTickCount(), 5000u);
  EXPECT_EQ(probe.ReadTickCount(), 5000u);

  EXPECT_EQ(probe.TickStepMs(), 1u);

  // A running clock moves as a Windows 3.x machine's did: in steps of 55 ms from the tick set.
  probe.Machine().clock = FakeClock::Running;
  // This is 256 ms short of 2^32. The checks below use unsigned differences from it, which stay
  // right even if the count wraps to 0.
  probe.SetTickCount(0xFFFF'FF00u);
  EXPECT_EQ(probe.TickStepMs(), 55u);
  const std::uint32_t first = probe.ReadTickCount();
  // The wide bound leaves room for a slow machine; the exact check is that the distance is a whole
  // number of 55 ms steps.
  EXPECT_LT(first - 0xFFFF'FF00u, 60'000u);
  EXPECT_EQ((first - 0xFFFF'FF00u) % 55, 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  const std::uint32_t later = probe.ReadTickCount();  // past the wrap of the count
  // A sleep of 120 ms spans at least two whole steps wherever in a step it begins, hence 2 x 55 =
  // 110.
  EXPECT_GE(later - first, 110u);
  EXPECT_LT(later - first, 60'000u);
  EXPECT_EQ((later - 0xFFFF'FF00u) % 55, 0u);
}

}  // namespace
}  // namespace galemetr
