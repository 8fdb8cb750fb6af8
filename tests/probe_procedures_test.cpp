// Tests of the version test, the memory discovery, the heap search and the readings, driven by the fake probe.
#include "sampling/probe_procedures.h"

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "allocation_counter.h"
#include "sampling/fake_probe.h"

namespace galemetr {
namespace {

using Log = std::vector<std::string>;

constexpr Handle16 kUserSegment = 0x0477;
// 0x0477 - 1 = 0x0476. The fixture reports kUserSegment as USER's segment, and the search must
// recognise the block whose handle is one lower as USER's own data segment and give it no role.
constexpr Handle16 kUserDataSegment = kUserSegment - 1;
constexpr Handle16 kHead = 0x0016;
constexpr Handle16 kBlockA = 0x0506;
constexpr Handle16 kBlockB = 0x050E;
constexpr Handle16 kOtherModule = 0x0300;

// Keeps the error messages and ignores the other requests, so the tests can count how often the
// user would be told. The text is copied into a string because a string_view doesn't own its
// characters.
class RecordingView final : public MonitorView {
 public:
  struct Message {
    std::string text;
    MessageIcon icon;
  };
  std::vector<Message> messages;

  void RepaintRect(const Rect16&) override {}
  void SetReadout(ResourceKind, std::int32_t) override {}
  void Beep() override {}
  bool IsMinimised() override { return false; }
  void Raise() override {}
  void ShowErrorMessage(std::string_view text, MessageIcon icon) override {
    messages.push_back({std::string(text), icon});
  }
};

// A block that can be a candidate: it is owned by USER and has a heap. Its bytes are all zero, so
// no signature is found in it, and the search can take it for the menu heap unless a test changes
// it.
FakeBlock UserHeapBlock(Handle16 handle, std::uint32_t size = 1000) {
  FakeBlock block;
  block.hBlock = handle;
  block.dwBlockSize = size;
  block.wHeapPresent = 1;
  block.hOwner = kFakeUserModule;
  block.bytes.assign(size, 0);
  return block;
}

// Works on its own copy and returns it, so calls can be nested around UserHeapBlock. at() throws
// if the text would run past the block's bytes.
FakeBlock WithText(FakeBlock block, std::size_t offset, std::string_view text) {
  for (std::size_t index = 0; index < text.size(); ++index) block.bytes.at(offset + index) = text[index];
  return block;
}

// Builds an entry in the form the call log uses, for example LockBlock(0x0506) for kBlockA. The
// precision in %.*s is needed because a string_view need not end in a zero.
std::string Op(std::string_view name, Handle16 handle) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*s(0x%04X)", static_cast<int>(name.size()), name.data(), unsigned{handle});
  return text;
}

// Keeps the log's order. A prefix that includes the opening bracket, such as "LockBlock(", matches
// just that one call name.
std::vector<std::string> Calls(const std::vector<std::string>& log, std::string_view prefix) {
  std::vector<std::string> found;
  for (const std::string& call : log) {
    if (call.starts_with(prefix)) found.push_back(call);
  }
  return found;
}

// Nothing runs between a lock and its unlock: each LockBlock is followed at once by the unlock of its block.
void ExpectLocksPaired(const std::vector<std::string>& log) {
  std::size_t unlocks = 0;
  for (std::size_t index = 0; index < log.size(); ++index) {
    if (log[index].starts_with("UnlockBlock(")) ++unlocks;
    if (!log[index].starts_with("LockBlock(")) continue;
    ASSERT_LT(index + 1, log.size()) << log[index] << " is never unlocked";
    // For LockBlock(0x0506), substr(4) leaves Block(0x0506), and with "Unlock" in front this
    // becomes the required next entry, same handle included.
    EXPECT_EQ(log[index + 1], "Unlock" + log[index].substr(4)) << "after " << log[index];
  }
  // Catches an unlock without a lock, which the loop alone would let through.
  EXPECT_EQ(unlocks, Calls(log, "LockBlock(").size());
}

// --- Version test -------------------------------------------------------------------------------------------

TEST(DetectWindowsVersionTest, OnlyVersion310IsWindows31) {
  struct Case {
    std::uint16_t version;
    Flag16 isWin31;
  };
  // The low byte of the word is the major version and the high byte the minor: 0x0A03 is 3.10.
  // 0x030A has the same bytes swapped, and 0x5F03 is 3.95, so the test is for equality, not for at
  // least 3.10.
  const Case cases[] = {{0x0A03, 1}, {0x0003, 0}, {0x5F03, 0}, {0x0A02, 0}, {0x030A, 0}, {0x0A04, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "version word 0x" << std::hex << c.version);
    FakeMachine machine;
    machine.version = c.version;
    FakeProbe probe(machine);
    ResourceState state;
    state.IsWin31 = 7;  // values left from before must not survive
    state.IsModernHost = 7;
    DetectWindowsVersion(state, probe);
    EXPECT_EQ(state.IsWin31, c.isWin31);
    EXPECT_EQ(state.IsModernHost, 0) << "a described machine is not the host";
  }
}

// --- Memory discovery ---------------------------------------------------------------------------------------

TEST(DiscoverMemorySizesTest, ReadsOnlyTheFourMemoryRegisters) {
  FakeMachine machine;
  machine.cmos->fill(0xFF);
  (*machine.cmos)[0x15] = 0x80;
  (*machine.cmos)[0x16] = 0x02;
  (*machine.cmos)[0x17] = 0x00;
  (*machine.cmos)[0x18] = 0x3C;
  machine.platformMemory = {1, 2};
  FakeProbe probe(machine);
  probe.StartCallLog();
  ResourceState state;

  DiscoverMemorySizes(state, probe);

  // Each size is a low and a high byte: 0x0280 is 640 and 0x3C00 is 15360. The platform's 1 and 2
  // would appear here if they were used although the CMOS can be read.
  EXPECT_EQ(state.BaseMemoryKB, 640u);
  EXPECT_EQ(state.ExtendedMemoryKB, 15360u);
  EXPECT_TRUE(Calls(probe.CallLog(), "ReadPlatformMemorySizes").empty());
}

TEST(DiscoverMemorySizesTest, UnreadableCmosTakesThePlatformSizes) {
  FakeMachine machine;
  machine.cmos.reset();
  machine.platformMemory = {640, 16'776'192};  // beyond what 16 bits hold
  FakeProbe probe(machine);
  probe.StartCallLog();
  ResourceState state;

  DiscoverMemorySizes(state, probe);

  EXPECT_EQ(state.BaseMemoryKB, 640u);
  EXPECT_EQ(state.ExtendedMemoryKB, 16'776'192u);
  EXPECT_EQ(probe.CallLog(), (Log{"ReadCmos", "ReadPlatformMemorySizes", "ReadWinFlags"}));
}

TEST(DiscoverMemorySizesTest, SwapFileIsMeasuredOnWindows31OrInEnhancedMode) {
  struct Case {
    const char* name;
    Flag16 isWin31;
    std::uint32_t flags;
    bool memManRead;
    std::int32_t swapFileKB;
  };
  // Either condition is enough. The second case sets every flag except the enhanced one, so code
  // that merely looked for non-zero flags would fail it.
  const Case cases[] = {
      {"3.0 standard", 0, 0x0000, false, 0},
      {"3.0 all flags but enhanced", 0, ~WF_ENHANCED, false, 0},
      {"3.0 enhanced", 0, WF_ENHANCED, true, 8192},
      {"3.1 standard", 1, 0x0000, true, 8192},
      {"3.1 enhanced", 1, WF_ENHANCED, true, 8192},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMachine machine;
    machine.winFlags = c.flags;
    // 2048 pages of 4096 bytes are 8,388,608 bytes, that is 8192 KB.
    machine.swapFilePages = 2048;
    machine.pageSize = 4096;
    FakeProbe probe(machine);
    probe.StartCallLog();
    ResourceState state;
    state.IsWin31 = c.isWin31;
    // A left-over value: when there is nothing to measure, the result must be set to 0, not left
    // at 77.
    state.SwapFileKB = 77;

    DiscoverMemorySizes(state, probe);

    EXPECT_EQ(state.SwapFileKB, c.swapFileKB);
    const Log expected = c.memManRead ? Log{"ReadCmos", "ReadWinFlags", "ReadMemManInfo(42)"}
                                      : Log{"ReadCmos", "ReadWinFlags"};
    EXPECT_EQ(probe.CallLog(), expected);
  }
}

// --- Heap search --------------------------------------------------------------------------------------------

class FindUserHeapsTest : public ::testing::Test {
 protected:
  FindUserHeapsTest() {
    probe.Machine().userSegment = kUserSegment;
    probe.StartCallLog();
  }

  void Add(FakeBlock block) { probe.Machine().globalHeap.push_back(std::move(block)); }
  // The head of the list is a USER heap holding the string signature, so that examining it would show.
  void AddHead() { Add(WithText(UserHeapBlock(kHead), 100, "Mi&n")); }

  // Each search in this fixture also has its lock pairing checked. A refused lock is included: its
  // LockBlock entry must be followed by an unlock as well.
  void Search() {
    FindUserHeaps(state, probe, entry, view);
    ExpectLocksPaired(probe.CallLog());
  }

  std::vector<std::string> Locks() const { return Calls(probe.CallLog(), "LockBlock("); }
  std::size_t NextCalls() const { return Calls(probe.CallLog(), "NextGlobalBlock(").size(); }

  void ExpectNotFoundMessageOnce() {
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].text, "Could not find Win 3.1 Heaps!");
    EXPECT_EQ(view.messages[0].icon, MessageIcon::Stop);
    EXPECT_EQ(state.HeapsFound, 0);
  }

  FakeProbe probe;
  ResourceState state;
  GLOBALENTRY entry;
  RecordingView view;
};

TEST_F(FindUserHeapsTest, FindsMenuAndStringHeapsInTheExpectedCallOrder) {
  AddHead();
  Add(UserHeapBlock(kUserDataSegment));
  Add(UserHeapBlock(kBlockA));
  Add(WithText(UserHeapBlock(kBlockB), 100, "Mi&n"));

  Search();

  EXPECT_EQ(state.MenuHeapHandle, kBlockA);
  EXPECT_EQ(state.StringHeapHandle, kBlockB);
  EXPECT_EQ(state.HeapsFound, 1);
  EXPECT_TRUE(view.messages.empty());
  EXPECT_EQ(entry.dwSize, 36u);
  // The walk is finished before the first lock: the head comes from FirstGlobalBlock, the other
  // three blocks from three steps, and then the candidates are locked in the order they were met.
  // The data segment is locked too, though it gets no role.
  const Log expected = {
      "ReadSystemHeapInfo(12)", "FindModule(USER)", "ReadGlobalInfo(10)", "FirstGlobalBlock(36)",
      "NextGlobalBlock(36)", "NextGlobalBlock(36)", "NextGlobalBlock(36)",
      Op("LockBlock", kUserDataSegment), Op("UnlockBlock", kUserDataSegment),
      Op("LockBlock", kBlockA), Op("UnlockBlock", kBlockA), Op("LockBlock", kBlockB), Op("UnlockBlock", kBlockB)};
  EXPECT_EQ(probe.CallLog(), expected);
}

TEST_F(FindUserHeapsTest, WithoutAMenuHeapShowsTheMessageOnceAndClearsHeapsFound) {
  AddHead();
  Add(UserHeapBlock(kUserDataSegment));
  Add(WithText(UserHeapBlock(kBlockB), 100, "Mi&n"));
  state.HeapsFound = 1;

  Search();

  ExpectNotFoundMessageOnce();
  EXPECT_EQ(state.MenuHeapHandle, 0);
  EXPECT_EQ(state.StringHeapHandle, kBlockB);  // kept, though nothing uses it
}

// One candidate after the head: what its bytes, size, type and lock make of it.
TEST_F(FindUserHeapsTest, ScanOfOneCandidate) {
  enum class Outcome { StringHeap, MenuHeap, Neither };
  struct Write {
    std::size_t offset;
    const char* text;
  };
  struct Case {
    const char* name;
    std::uint32_t size;
    std::vector<Write> writes;
    std::size_t heldBytes;  // how many bytes the lock gives; 0 for all of them
    std::uint16_t type;
    bool lockable;
    Handle16 handle;
    Outcome outcome;
  };
  // A signature may start at any offset below the block size less 16, with the size capped at
  // 32000. For 1000 bytes that is 984, so 983 matches and 984 doesn't; for 40000 it is 32000 - 16
  // = 31984. When the lock gives fewer bytes the signature must also fit in them: 96 + 4 = 100
  // fits, 98 + 4 doesn't. The first signature met decides, and SysC rules the block out. A block
  // with no signature becomes the menu heap, even if it was too small to scan or couldn't be
  // locked.
  const Case cases[] = {
      {"SysC at 50 before Mi&n at 60", 1000, {{50, "SysC"}, {60, "Mi&n"}}, 0, 0, true, kBlockA, Outcome::Neither},
      {"Mi&n at 50 before SysC at 60", 1000, {{50, "Mi&n"}, {60, "SysC"}}, 0, 0, true, kBlockA, Outcome::StringHeap},
      {"Mi&n at 983 of 1000", 1000, {{983, "Mi&n"}}, 0, 0, true, kBlockA, Outcome::StringHeap},
      {"Mi&n at 984 of 1000", 1000, {{984, "Mi&n"}}, 0, 0, true, kBlockA, Outcome::MenuHeap},
      {"SysC at 983 of 1000", 1000, {{983, "SysC"}}, 0, 0, true, kBlockA, Outcome::Neither},
      {"SysC at 984 of 1000", 1000, {{984, "SysC"}}, 0, 0, true, kBlockA, Outcome::MenuHeap},
      {"Mi&n at 31983 of 40000", 40000, {{31983, "Mi&n"}}, 0, 0, true, kBlockA, Outcome::StringHeap},
      {"Mi&n at 31984 of 40000", 40000, {{31984, "Mi&n"}}, 0, 0, true, kBlockA, Outcome::MenuHeap},
      {"Mi&n at 31983 of 32000", 32000, {{31983, "Mi&n"}}, 0, 0, true, kBlockA, Outcome::StringHeap},
      {"Mi&n at 31984 of 32001", 32001, {{31984, "Mi&n"}}, 0, 0, true, kBlockA, Outcome::MenuHeap},
      {"Mi&n at 0 of 17", 17, {{0, "Mi&n"}}, 0, 0, true, kBlockA, Outcome::StringHeap},
      {"Mi&n at 0 of 16: not scanned", 16, {{0, "Mi&n"}}, 0, 0, true, kBlockA, Outcome::MenuHeap},
      {"block of 0 bytes", 0, {}, 0, 0, true, kBlockA, Outcome::MenuHeap},
      {"only part of the signature", 1000, {{10, "Mi&m"}, {20, "SysK"}}, 0, 0, true, kBlockA, Outcome::MenuHeap},
      {"reported type 2 with Mi&n", 1000, {{10, "Mi&n"}}, 0, 2, true, kBlockA, Outcome::Neither},
      {"USER's data segment with Mi&n", 1000, {{10, "Mi&n"}}, 0, 0, true, kUserDataSegment, Outcome::Neither},
      {"lock fails: not scanned", 1000, {{10, "Mi&n"}}, 0, 0, false, kBlockA, Outcome::MenuHeap},
      {"lock gives 100 of 1000 bytes, Mi&n at 96", 1000, {{96, "Mi&n"}}, 100, 0, true, kBlockA, Outcome::StringHeap},
      {"lock gives 100 of 1000 bytes, Mi&n cut at 98", 1000, {{98, "Mi&n"}}, 100, 0, true, kBlockA,
       Outcome::MenuHeap},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Replacing the probe drops the previous case's blocks and log, so the fixture's setup has to
    // be repeated on the new one.
    probe = FakeProbe();
    probe.Machine().userSegment = kUserSegment;
    probe.StartCallLog();
    state = ResourceState();
    view.messages.clear();
    AddHead();
    FakeBlock block = UserHeapBlock(c.handle, c.size);
    for (const Write& write : c.writes) block = WithText(block, write.offset, write.text);
    if (c.heldBytes != 0) block.bytes.resize(c.heldBytes);
    block.wType = c.type;
    block.lockable = c.lockable;
    Add(block);

    Search();

    EXPECT_EQ(state.StringHeapHandle, c.outcome == Outcome::StringHeap ? c.handle : 0);
    EXPECT_EQ(state.MenuHeapHandle, c.outcome == Outcome::MenuHeap ? c.handle : 0);
    // The candidate is locked in every case, even with type 2, as USER's data segment or when the
    // lock fails.
    EXPECT_EQ(Locks(), Log{Op("LockBlock", c.handle)});
    EXPECT_EQ(view.messages.size(), 1u);  // one of the two is always missing here
  }
}

TEST_F(FindUserHeapsTest, BlocksOfOtherOwnersOrWithoutAHeapAreNeverCandidates) {
  AddHead();
  // This block and the next each break one condition and carry the string signature, so accepting
  // either would set StringHeapHandle. Neither may even be locked.
  FakeBlock otherOwner = WithText(UserHeapBlock(0x0600), 10, "Mi&n");
  otherOwner.hOwner = kOtherModule;
  Add(otherOwner);
  FakeBlock noHeap = WithText(UserHeapBlock(0x0610), 10, "Mi&n");
  noHeap.wHeapPresent = 0;
  Add(noHeap);
  Add(UserHeapBlock(kBlockA));

  Search();

  EXPECT_EQ(state.MenuHeapHandle, kBlockA);
  EXPECT_EQ(state.StringHeapHandle, 0);
  EXPECT_EQ(Locks(), Log{Op("LockBlock", kBlockA)});
}

TEST_F(FindUserHeapsTest, OnlyTheFirstFourUserHeapsAfterTheHeadAreConsideredAndTheWalkEndsThere) {
  AddHead();
  // SysC gives these three no role, yet each still takes one of the four places.
  for (Handle16 handle : {0x0700, 0x0710, 0x0720}) Add(WithText(UserHeapBlock(handle), 10, "SysC"));
  Add(WithText(UserHeapBlock(0x0730), 10, "Mi&n"));
  Add(UserHeapBlock(0x0740));  // would be the menu heap if it were looked at
  Add(UserHeapBlock(0x0750));

  Search();

  EXPECT_EQ(NextCalls(), 4u);
  EXPECT_EQ(Locks(), (Log{Op("LockBlock", 0x0700), Op("LockBlock", 0x0710), Op("LockBlock", 0x0720),
                          Op("LockBlock", 0x0730)}));
  EXPECT_EQ(state.StringHeapHandle, 0x0730);
  EXPECT_EQ(state.MenuHeapHandle, 0);
  ExpectNotFoundMessageOnce();
}

TEST_F(FindUserHeapsTest, LastStringMatchWinsAndFirstUnmarkedIsTheMenuHeap) {
  AddHead();
  // 0x0820 replaces 0x0800 as the string heap, while 0x0830 doesn't replace 0x0810, the first
  // block without a signature.
  Add(WithText(UserHeapBlock(0x0800), 10, "Mi&n"));
  Add(UserHeapBlock(0x0810));
  Add(WithText(UserHeapBlock(0x0820), 10, "Mi&n"));
  Add(UserHeapBlock(0x0830));

  Search();

  EXPECT_EQ(state.StringHeapHandle, 0x0820);
  EXPECT_EQ(state.MenuHeapHandle, 0x0810);
  EXPECT_EQ(state.HeapsFound, 1);
}

TEST_F(FindUserHeapsTest, AnUnlockableCandidateBeforeOthersBecomesTheMenuHeap) {
  AddHead();
  // Its bytes can't be searched, so it counts as unmarked and, being first, takes the role that
  // kBlockA would otherwise have had.
  FakeBlock unlockable = UserHeapBlock(0x0900);
  unlockable.lockable = false;
  Add(unlockable);
  Add(UserHeapBlock(kBlockA));
  Add(WithText(UserHeapBlock(kBlockB), 10, "Mi&n"));

  Search();

  EXPECT_EQ(state.MenuHeapHandle, 0x0900);
  EXPECT_EQ(state.StringHeapHandle, kBlockB);
}

TEST_F(FindUserHeapsTest, WithOneOrNoItemsOnlyTheHeadIsAskedFor) {
  // The walk takes at most one step fewer than there are items. With 0 items this must come to no
  // steps, not wrap round to a huge count.
  for (std::uint16_t items : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "wcItems " << items);
    probe = FakeProbe();
    probe.StartCallLog();
    state = ResourceState();
    // Left-over handles must be cleared even though the walk finds no candidate.
    state.MenuHeapHandle = 0x0999;
    state.StringHeapHandle = 0x0998;
    view.messages.clear();
    AddHead();
    Add(UserHeapBlock(kBlockA));
    Add(WithText(UserHeapBlock(kBlockB), 10, "Mi&n"));
    probe.Machine().globalItemCount = items;

    Search();

    EXPECT_EQ(probe.CallLog(),
              (Log{"ReadSystemHeapInfo(12)", "FindModule(USER)", "ReadGlobalInfo(10)", "FirstGlobalBlock(36)"}));
    EXPECT_EQ(state.MenuHeapHandle, 0);
    EXPECT_EQ(state.StringHeapHandle, 0);
    ExpectNotFoundMessageOnce();
  }
}

TEST_F(FindUserHeapsTest, AFailedStepUsesUpItsRepetitionWithoutEndingTheWalk) {
  AddHead();
  Add(UserHeapBlock(kBlockA));
  Add(WithText(UserHeapBlock(kBlockB), 10, "Mi&n"));
  // Three items allow two steps. The first fails and the second gives A, so B would need a third
  // step that isn't made.
  probe.Machine().failingNextCalls = {1};

  Search();

  EXPECT_EQ(NextCalls(), 2u);
  EXPECT_EQ(Locks(), Log{Op("LockBlock", kBlockA)});  // the second step still gave A; B is never met
  EXPECT_EQ(state.MenuHeapHandle, kBlockA);
  EXPECT_EQ(state.StringHeapHandle, 0);
  ExpectNotFoundMessageOnce();
}

// --- Readings -----------------------------------------------------------------------------------------------

TEST(ReadFreeMemoryKBTest, RoundsDownToWholeKBAndHoldsAtTheSigned32BitMaximum) {
  constexpr std::uint64_t kLargest = std::numeric_limits<std::int32_t>::max();
  struct Case {
    std::uint64_t bytes;
    std::int32_t kb;
  };
  // (kLargest << 10) + 1023 is the last byte count that still fits, rounding down to 2^31 - 1 KB;
  // one byte more would be 2^31 KB and is held at the maximum.
  const Case cases[] = {{0, 0},
                        {1023, 0},
                        {1024, 1},
                        {2047, 1},
                        {6'144'000, 6000},
                        {0xFFFF'FFFFull, 4'194'303},
                        {(kLargest << 10) + 1023, std::numeric_limits<std::int32_t>::max()},
                        {(kLargest + 1) << 10, std::numeric_limits<std::int32_t>::max()},
                        {std::numeric_limits<std::uint64_t>::max(), std::numeric_limits<std::int32_t>::max()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bytes << " bytes");
    FakeMachine machine;
    machine.timeline.push_back(FakeStep{.freeBytes = c.bytes, .blockSizes = {}});
    FakeProbe probe(machine);
    EXPECT_EQ(ReadFreeMemoryKB(probe), c.kb);
  }
}

TEST(HeapReadingsTest, LookUpTheModuleAtEveryCall) {
  FakeMachine machine;
  machine.timeline.push_back(
      FakeStep{.gdi = HeapSpaces{30000, 0}, .user = HeapSpaces{40000, 50000}, .blockSizes = {}});
  FakeProbe probe(machine);
  probe.StartCallLog();

  EXPECT_EQ(ReadGdiHeap(probe), (HeapSpaces{30000, 0}));
  EXPECT_EQ(ReadUserHeap(probe), (HeapSpaces{40000, 50000}));
  // The module handles change between the readings: had the first ones been remembered, the log
  // would show the old handles again. The emptied GDI reading must come back as nullopt, not as
  // the earlier spaces.
  probe.Machine().modules = {{"USER", 0x0400}, {"GDI", 0x0500}};
  probe.Machine().timeline[0].gdi.reset();
  EXPECT_EQ(ReadGdiHeap(probe), std::nullopt);
  EXPECT_EQ(ReadUserHeap(probe), (HeapSpaces{40000, 50000}));

  EXPECT_EQ(probe.CallLog(), (Log{"FindModule(GDI)", Op("ReadHeapSpaces", kFakeGdiModule), "FindModule(USER)",
                                  Op("ReadHeapSpaces", kFakeUserModule), "FindModule(GDI)", "ReadHeapSpaces(0x0500)",
                                  "FindModule(USER)", "ReadHeapSpaces(0x0400)"}));
}

TEST(BlockReadingsTest, UseTheSharedEntryAndKeepItsSizeAfterAFailedRead) {
  FakeMachine machine;
  machine.globalHeap = {UserHeapBlock(kBlockA, 20000), UserHeapBlock(kBlockB, 16000)};
  // The menu block reports 24000 here, not the 20000 it was built with, so the expected size must
  // come from this step. The string block's read fails.
  machine.timeline.push_back(FakeStep{.blockSizes = {{kBlockA, 24000}, {kBlockB, std::nullopt}}});
  FakeProbe probe(machine);
  probe.StartCallLog();
  ResourceState state;
  state.MenuHeapHandle = kBlockA;
  state.StringHeapHandle = kBlockB;
  GLOBALENTRY entry;
  entry.dwSize = kGlobalEntrySize;
  // Differs from the sizes above, so getting 777 back would mean that the menu read hadn't filled
  // the entry.
  entry.dwBlockSize = 777;

  EXPECT_EQ(ReadMenuBlockSize(state, probe, entry), 24000u);
  EXPECT_EQ(entry.hBlock, kBlockA);
  EXPECT_EQ(ReadStringBlockSize(state, probe, entry), 24000u);  // the failed read left the menu block's entry

  EXPECT_EQ(probe.CallLog(), (Log{"ReadBlockEntry(0x0506,36)", "ReadBlockEntry(0x050E,36)"}));
}

TEST(SampleReadingsTest, AllocateNothing) {
  FakeMachine machine;
  machine.globalHeap = {UserHeapBlock(kBlockA, 20000), UserHeapBlock(kBlockB, 16000)};
  machine.timeline = {FakeStep{.freeBytes = 6'000'000, .blockSizes = {{kBlockA, 24000}}},
                      FakeStep{.freeBytes = 5'000'000, .gdi = std::nullopt, .blockSizes = {}}};
  // The call log isn't started here, since adding strings to it would allocate.
  FakeProbe probe(machine);
  ResourceState state;
  state.MenuHeapHandle = kBlockA;
  state.StringHeapHandle = kBlockB;
  GLOBALENTRY entry;
  entry.dwSize = kGlobalEntrySize;

  // Taken after the setup, whose vectors allocate, so that the difference covers the readings
  // alone.
  const std::uint64_t before = test::AllocationCount();
  for (int sample = 0; sample < 3; ++sample) {
    ReadFreeMemoryKB(probe);
    ReadGdiHeap(probe);
    ReadUserHeap(probe);
    ReadMenuBlockSize(state, probe, entry);
    ReadStringBlockSize(state, probe, entry);
    probe.ReadTickCount();
  }
  EXPECT_EQ(test::AllocationCount(), before);
}

}  // namespace
}  // namespace galemetr
