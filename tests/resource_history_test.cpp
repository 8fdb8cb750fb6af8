// Tests of the resource history: the ring and its cursor strip, the repaint requests and the separation rule.
#include "sampling/resource_history.h"

#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "allocation_counter.h"
#include "display/history_words.h"

namespace galemetr {
namespace {

// Drives a ResourceHistory through appends, clears and separation passes, then checks the stored
// slots, the write position, the cursor strip and the repaints it asks for. Appends go to a
// recording or counting sink, or to null for a closed window; the separation tests write slots
// directly and so leave the write position alone. Expected strips come from one helper, with a
// left edge of 34 plus the write index. The last test checks the words made from a series' range
// and latest sample.
constexpr Rect16 StripAt(std::int16_t left) { return {left, 11, static_cast<std::int16_t>(left + 3), 171}; }

class RecordingHistoryWindow : public HistoryRepaintSink {
 public:
  void RepaintHistoryStrip(const Rect16& area) override { repaints.push_back(area); }
  std::vector<Rect16> repaints;
};

// A history window that only counts, so that it allocates nothing itself.
class CountingHistoryWindow : public HistoryRepaintSink {
 public:
  void RepaintHistoryStrip(const Rect16&) override { ++repaintCount; }
  int repaintCount = 0;
};

// Distinct values per series and sample, so that a sample in the wrong slot or series shows.
std::array<std::int16_t, kResourceKindCount> SampleNumber(int n) {
  // Sample 7 gives 7, 1007, -7, 14 and 20007. The largest value used, 20300 for sample 300, still
  // fits in 16 bits, so the casts lose nothing.
  return {static_cast<std::int16_t>(n), static_cast<std::int16_t>(n + 1000), static_cast<std::int16_t>(-n),
          static_cast<std::int16_t>(2 * n), static_cast<std::int16_t>(n + 20000)};
}

// The array follows the numbering of ResourceKind, which is also the order of Append's arguments;
// the tests look up expected values by kind on that basis. A null window stands for a closed one.
void AppendSample(ResourceHistory& history, int n, HistoryRepaintSink* openHistoryWindow) {
  const auto values = SampleNumber(n);
  history.Append(values[0], values[1], values[2], values[3], values[4], openHistoryWindow);
}

class ResourceHistoryTest : public ::testing::Test {
 protected:
  // Clear leaves CursorRect as it is, so the strip at 34 that the tests count from comes from the
  // new fixture object gtest builds for each test, not from this call.
  void SetUp() override { history.Clear(); }
  ResourceHistory history;
  RecordingHistoryWindow window;
};

TEST_F(ResourceHistoryTest, StartsEmptyAtSlotZeroWithTheInitialStrip) {
  const ResourceHistory fresh;
  for (ResourceKind kind : kAllResourceKinds) {
    for (int slot = 0; slot < HistorySize; ++slot) {
      ASSERT_EQ(fresh.Value(kind, slot), 0) << "kind " << static_cast<int>(kind) << " slot " << slot;
    }
  }
  EXPECT_EQ(fresh.WriteIndex, 0);
  EXPECT_EQ(fresh.CursorRect, StripAt(34));
  // Five series of 300 slots at four bytes: 5 * 300 * 4 = 6000.
  EXPECT_EQ(sizeof(fresh.Series), 6000u);
}

TEST_F(ResourceHistoryTest, ClearEmptiesEverySeriesAndRestartsAtSlotZero) {
  for (int n = 1; n <= 5; ++n) {
    AppendSample(history, n, nullptr);
  }
  history.Clear();
  for (ResourceKind kind : kAllResourceKinds) {
    for (int slot = 0; slot < 5; ++slot) {
      EXPECT_EQ(history.Value(kind, slot), 0) << "kind " << static_cast<int>(kind) << " slot " << slot;
    }
  }
  EXPECT_EQ(history.WriteIndex, 0);
  // Five samples moved the strip from 34 to 39. Clear resets the index without it, so right after
  // a clear the strip is not at 34 plus WriteIndex.
  EXPECT_EQ(history.CursorRect, StripAt(39)) << "the strip is left where it was";
}

TEST_F(ResourceHistoryTest, FullRingHoldsSamplesInOrderAndWrapRepaintsEndThenStart) {
  for (int n = 0; n < HistorySize; ++n) {
    AppendSample(history, n, &window);
    const std::int16_t expectedIndex = static_cast<std::int16_t>((n + 1) % HistorySize);
    ASSERT_EQ(history.WriteIndex, expectedIndex) << "after sample " << n;
    ASSERT_EQ(history.CursorRect, StripAt(static_cast<std::int16_t>(expectedIndex + 34))) << "after sample " << n;
  }
  for (int slot = 0; slot < HistorySize; ++slot) {
    const auto expected = SampleNumber(slot);
    for (ResourceKind kind : kAllResourceKinds) {
      ASSERT_EQ(history.Value(kind, slot), expected[static_cast<int>(kind)])
          << "kind " << static_cast<int>(kind) << " slot " << slot;
    }
  }
  // One strip per sample, and the 300th sample asks for the plot's end before its start.
  ASSERT_EQ(window.repaints.size(), 301u);
  // Entry k is the strip at 35 + k up to entry 299. The last sample adds two: 334, one step past
  // the cursor's last position of 333, then 34, where the cursor starts again.
  EXPECT_EQ(window.repaints.front(), StripAt(35));
  EXPECT_EQ(window.repaints[298], StripAt(333));
  EXPECT_EQ(window.repaints[299], StripAt(334));
  EXPECT_EQ(window.repaints[300], StripAt(34));
}

TEST_F(ResourceHistoryTest, SampleAfterAFullRingOverwritesTheOldest) {
  for (int n = 0; n <= HistorySize; ++n) {
    AppendSample(history, n, &window);
  }
  // Sample 300 lands in slot 0, so Gdi there goes from 1000 to 1300, while slot 1 still holds 1001
  // from sample 1.
  EXPECT_EQ(history.Value(ResourceKind::Gdi, 0), SampleNumber(HistorySize)[1]);
  EXPECT_EQ(history.Value(ResourceKind::Gdi, 1), SampleNumber(1)[1]);
  EXPECT_EQ(history.WriteIndex, 1);
  EXPECT_EQ(history.CursorRect, StripAt(35));
  EXPECT_EQ(window.repaints.back(), StripAt(35));
}

TEST_F(ResourceHistoryTest, ClosedWindowGetsNoRepaintsAndAWindowOpenedLaterOnlyItsOwn) {
  for (int n = 0; n < HistorySize - 1; ++n) {
    AppendSample(history, n, nullptr);
  }
  EXPECT_EQ(history.CursorRect, StripAt(333));

  AppendSample(history, HistorySize - 1, &window);
  ASSERT_EQ(window.repaints.size(), 2u);
  EXPECT_EQ(window.repaints[0], StripAt(334));
  EXPECT_EQ(window.repaints[1], StripAt(34));

  AppendSample(history, HistorySize, nullptr);
  EXPECT_EQ(window.repaints.size(), 2u);
  EXPECT_EQ(history.WriteIndex, 1);
  EXPECT_EQ(history.CursorRect, StripAt(35));
}

TEST_F(ResourceHistoryTest, PercentagesAreWidenedWithTheirSign) {
  // Widened without its sign, -3 would come back as 65533. The two 16-bit extremes check both ends
  // of the range.
  history.Append(-3, INT16_MIN, INT16_MAX, -1, 0, nullptr);
  EXPECT_EQ(history.Value(ResourceKind::Memory, 0), -3);
  EXPECT_EQ(history.Value(ResourceKind::Gdi, 0), -32768);
  EXPECT_EQ(history.Value(ResourceKind::User, 0), 32767);
  EXPECT_EQ(history.Value(ResourceKind::Menu, 0), -1);
  EXPECT_EQ(history.Value(ResourceKind::String, 0), 0);
}

TEST_F(ResourceHistoryTest, AppendAndSeparationAllocateNothing) {
  CountingHistoryWindow countingWindow;
  const std::uint64_t before = test::AllocationCount();
  for (int n = 0; n < 2 * HistorySize; ++n) {
    history.Append(40, 40, 40, 40, 40, &countingWindow);
  }
  for (int n = 0; n < HistorySize; ++n) {
    history.Append(40, 40, 40, 40, 40, nullptr);
  }
  history.SeparateDrawnSeries(true);
  EXPECT_EQ(test::AllocationCount() - before, 0u);
  // Two full turns give 600 strips plus one extra per wrap, 602; the turn with a null window adds
  // none.
  EXPECT_EQ(countingWindow.repaintCount, 2 * HistorySize + 2);
}

using Slot = std::array<std::int32_t, kResourceKindCount>;

struct SeparationCase {
  const char* name;
  Slot before;
  bool menuAndStringDrawn;
  // How often the separation runs over the same stored values. It writes its result back, so a
  // later paint starts from what the earlier one left.
  int paints;
  Slot after;
};

// Writes through the reference that Value returns and bypasses Append, so WriteIndex and the strip
// stay put. The separation reaches such slots too, as it does not stop at the write position.
void StoreSlot(ResourceHistory& history, int slot, const Slot& values) {
  for (ResourceKind kind : kAllResourceKinds) {
    history.Value(kind, slot) = values[static_cast<int>(kind)];
  }
}

Slot ReadSlot(const ResourceHistory& history, int slot) {
  Slot values{};
  for (ResourceKind kind : kAllResourceKinds) {
    values[static_cast<int>(kind)] = history.Value(kind, slot);
  }
  return values;
}

// A series is compared with the earlier ones in order and goes up by 1 at a match. With 50, 49,
// 49, User differs from Memory, then meets Gdi's 49 and becomes 50; the next paint finds it equal
// to Memory and makes it 51, where it stays.
TEST_F(ResourceHistoryTest, SeparationLiftsEqualSamplesAboveEarlierSeries) {
  const SeparationCase cases[] = {
      {"three equal: Gdi above Memory, User above both", {40, 40, 40, 0, 0}, false, 1, {40, 41, 42, 0, 0}},
      {"User meets Memory only after passing Gdi: first paint", {50, 49, 49, 0, 0}, false, 1, {50, 49, 50, 0, 0}},
      {"User meets Memory only after passing Gdi: second paint", {50, 49, 49, 0, 0}, false, 2, {50, 49, 51, 0, 0}},
      {"User meets Memory only after passing Gdi: settled", {50, 49, 49, 0, 0}, false, 5, {50, 49, 51, 0, 0}},
      {"99 is lifted to 100", {99, 99, 0, 0, 0}, false, 1, {99, 100, 0, 0, 0}},
      {"zeros are never lifted", {0, 0, 0, 0, 0}, true, 1, {0, 0, 0, 0, 0}},
      {"negative samples are never lifted", {-3, -3, -3, -3, -3}, true, 1, {-3, -3, -3, -3, -3}},
      {"all five equal with menu and string drawn", {40, 40, 40, 40, 40}, true, 1, {40, 41, 42, 43, 44}},
      {"menu and string untouched when not drawn", {40, 40, 40, 40, 40}, false, 1, {40, 41, 42, 40, 40}},
      {"menu meets only Memory", {10, 20, 30, 10, 0}, true, 1, {10, 20, 30, 11, 0}},
      {"Memory is never changed", {7, 0, 0, 0, 0}, true, 3, {7, 0, 0, 0, 0}},
  };
  constexpr int kSlot = 150;
  for (const SeparationCase& c : cases) {
    SCOPED_TRACE(c.name);
    history.Clear();
    StoreSlot(history, kSlot, c.before);
    for (int paint = 0; paint < c.paints; ++paint) {
      history.SeparateDrawnSeries(c.menuAndStringDrawn);
    }
    EXPECT_EQ(ReadSlot(history, kSlot), c.after);
  }
}

TEST_F(ResourceHistoryTest, SeparationCoversSlotsOneTo299AndNeverSlotZero) {
  const Slot equal = {40, 40, 40, 40, 40};
  for (int slot = 0; slot < HistorySize; ++slot) {
    StoreSlot(history, slot, equal);
  }
  history.SeparateDrawnSeries(true);
  EXPECT_EQ(ReadSlot(history, 0), equal);
  const Slot separated = {40, 41, 42, 43, 44};
  for (int slot = 1; slot < HistorySize; ++slot) {
    ASSERT_EQ(ReadSlot(history, slot), separated) << "slot " << slot;
  }
}

TEST_F(ResourceHistoryTest, SeparateEqualSampleChangesOnlyThatSeriesAtThatSlot) {
  const Slot equal = {40, 40, 40, 40, 40};
  StoreSlot(history, 5, equal);
  StoreSlot(history, 6, equal);
  // Called without first lifting Gdi, unlike SeparateDrawnSeries, where User would end at 42.
  history.SeparateEqualSample(ResourceKind::User, 5);
  // Against Gdi as it stands, still 40: User passes Memory to 41 and no longer equals Gdi.
  EXPECT_EQ(ReadSlot(history, 5), (Slot{40, 40, 41, 40, 40}));
  EXPECT_EQ(ReadSlot(history, 6), equal);
}

}  // namespace
}  // namespace galemetr

namespace galemetr {
namespace {

// A series in words over the samples held: before the first, one sample, a flat run, a range, and a ring that
// has wrapped (the 301st sample drops the first, the series' only 90).
TEST(HistorySeriesWords, TheRangeOverTheSamplesHeldAndTheLatest) {
  ResourceHistory history;
  // The slots of a new history hold zeros, so the words must rest on the number of samples held to
  // tell this from a real 0%.
  EXPECT_EQ(HistorySeriesWords(history, ResourceKind::Memory), L"no samples yet");
  history.Append(13, 5, 5, 0, 0, nullptr);
  EXPECT_EQ(HistorySeriesWords(history, ResourceKind::Memory), L"13% over the last sample");
  history.Append(13, 5, 5, 0, 0, nullptr);
  EXPECT_EQ(HistorySeriesWords(history, ResourceKind::Memory), L"13% over the last 2 samples");
  history.Append(38, 5, 5, 0, 0, nullptr);
  history.Append(12, 5, 5, 0, 0, nullptr);
  history.Append(20, 5, 5, 0, 0, nullptr);
  EXPECT_EQ(HistorySeriesWords(history, ResourceKind::Memory), L"from 12% to 38% over the last 5 samples, now 20%");
  // Lowest and highest are both 5, so one figure is given and the "now" part is left out.
  EXPECT_EQ(HistorySeriesWords(history, ResourceKind::Gdi), L"5% over the last 5 samples");

  ResourceHistory ring;
  ring.Append(10, 90, 0, 0, 0, nullptr);
  for (int sample = 1; sample < HistorySize; ++sample) ring.Append(10, 40 + sample % 2, 0, 0, 0, nullptr);
  EXPECT_EQ(HistorySeriesWords(ring, ResourceKind::Gdi), L"from 40% to 90% over the last 300 samples, now 41%");
  // Overwrites slot 0, which held the 90. The latest sample is then in slot 0 and not at the
  // ring's end, and the count stays at 300.
  ring.Append(10, 40, 0, 0, 0, nullptr);
  EXPECT_EQ(ring.SamplesHeld, 300);
  EXPECT_EQ(HistorySeriesWords(ring, ResourceKind::Gdi), L"from 40% to 41% over the last 300 samples, now 40%");
}

}  // namespace
}  // namespace galemetr
