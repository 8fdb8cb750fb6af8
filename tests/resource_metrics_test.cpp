// Tests of the figures' arithmetic and of the alarm conditions, as tables of named cases.
#include "sampling/resource_metrics.h"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "settings/monitor_settings.h"

namespace galemetr {
namespace {

// The top of the signed 32-bit range, used where free memory sits at that limit and its product
// with 100 needs 64 bits.
constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// The page size is cut to whole kilobytes before the multiplication: 2047 / 1024 gives 1, so 5000
// pages make 5000 KB, where multiplying first would give 9995. In the last row 0x40000000 pages of
// 4 KB make exactly 2^32, whose low 32 bits are 0.
TEST(ComputeSwapFileKB, WholeKilobytesPerPageTimesPages) {
  struct Case {
    const char* name;
    std::uint32_t pages;
    std::uint16_t pageSize;
    std::int32_t expectedKB;
  };
  const Case cases[] = {
      {"2048 pages of 4096 bytes", 2048, 4096, 8192},
      {"pages of 512 bytes count nothing", 2048, 512, 0},
      {"1023-byte pages round down to 0 KB", 5000, 1023, 0},
      {"2047-byte pages round down to 1 KB", 5000, 2047, 5000},
      {"no pages", 0, 4096, 0},
      {"a product beyond 32 bits keeps its low bits", 0x40000000u, 4096, 0},
  };
  for (const Case& c : cases) {
    // The trace adds the row's name to a failure message, since the expectation itself shows just
    // the numbers. EXPECT lets the remaining rows run after a failure.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ComputeSwapFileKB(c.pages, c.pageSize), c.expectedKB);
  }
}

// Physical memory is base plus extended, the total adds the swap file, and the share is physical *
// 100 / total, cut to a whole number: 4096 * 100 / 12288 gives 33, and 65536 * 100 / 69632 gives
// 94. A total of 0 or less must not reach the division and yields 100.
TEST(ComputeMemoryTotals, PhysicalTotalAndPhysicalShare) {
  struct Case {
    const char* name;
    std::uint32_t baseKB;
    std::uint32_t extendedKB;
    std::int32_t swapKB;
    std::int32_t expectedPhysicalKB;
    std::int32_t expectedTotalKB;
    std::int16_t expectedPhysicalPercent;
  };
  const Case cases[] = {
      {"16 MB, no swap file", 640, 15360, 0, 16000, 16000, 100},
      {"4 MB with an 8 MB swap file", 640, 3456, 8192, 4096, 12288, 33},
      {"32768 KB stays positive", 640, 32128, 0, 32768, 32768, 100},
      {"65536 KB does not wrap to 0", 640, 64896, 4096, 65536, 69632, 94},
      {"32 GB host with 8 GB swap: the product needs more than 32 bits", 640, 33553792, 8388608, 33554432,
       41943040, 80},
      {"nothing measured: the whole bar is physical", 0, 0, 0, 0, 0, 100},
      {"negative total: no division, the whole bar is physical", 0, 0, -5, 0, -5, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MemoryTotals totals = ComputeMemoryTotals(c.baseKB, c.extendedKB, c.swapKB);
    EXPECT_EQ(totals.PhysicalMemoryKB, c.expectedPhysicalKB);
    EXPECT_EQ(totals.TotalMemoryKB, c.expectedTotalKB);
    EXPECT_EQ(totals.PhysicalPercent, c.expectedPhysicalPercent);
  }
}

// The memory figures of a Windows 3.x machine: 16-bit physical memory, 32-bit products.
MemoryTotals SixteenBitMemoryTotals(std::uint16_t baseKB, std::uint16_t extendedKB, std::int32_t swapKB) {
  // The sum wraps at 16 bits and is then read as signed, so 640 + 32128 = 32768 becomes -32768 and
  // 640 + 64896 becomes 0. The comparison below therefore keeps physical memory under 32768 KB,
  // where neither happens.
  const auto physicalKB = static_cast<std::int16_t>(static_cast<std::uint16_t>(baseKB + extendedKB));
  const std::int32_t totalKB = physicalKB + swapKB;
  // There is no guard on the divisor, so the caller must pass a total other than 0. The product
  // cannot overflow: at most 32767 * 100 = 3276700.
  const auto percent = static_cast<std::int16_t>((static_cast<std::int32_t>(physicalKB) * 100) / totalKB);
  return {physicalKB, totalKB, percent};
}

// The reference for the used share, computed with a 32-bit product. It needs a total other than 0
// and a free figure whose product with 100 fits in 32 bits; 4194303 * 100 = 419430300 does.
std::int16_t SixteenBitMemoryPercent(std::int32_t freeKB, std::int32_t totalKB) {
  const std::int32_t percentFree = (freeKB * 100) / totalKB;
  // The quotient is narrowed to 16 bits before the subtraction, and that order decides the result
  // for tiny totals: 4099 KB free of 1 KB gives 409900, whose low 16 bits are 16684, so the result
  // is -16584.
  return static_cast<std::int16_t>(100 - static_cast<std::int16_t>(percentFree));
}

// Runs the 16-bit reference and the function under test over the same inputs. Physical memory
// starts at 1 so that the reference does not divide by 0 when the swap size is 0, and ends below
// 32768 so that its signed 16-bit sum stays positive.
TEST(ComputeMemoryTotals, WideningChangesNothingAMachineOfItsTimeCanReport) {
  for (std::uint32_t physicalKB = 1; physicalKB < 32768; physicalKB += 97) {
    // The list covers no swap file, where the share is 100, and sizes beyond the signed 16-bit
    // range, which must still add up correctly.
    for (std::int32_t swapKB : {0, 1, 4096, 65535, 1000000}) {
      // Splits the amount as 640 KB of base memory with the rest extended. Below 640 KB the whole
      // amount is base memory and the extended part is 0.
      const auto baseKB = static_cast<std::uint16_t>(physicalKB < 640 ? physicalKB : 640);
      const auto extendedKB = static_cast<std::uint16_t>(physicalKB - baseKB);
      const MemoryTotals expected = SixteenBitMemoryTotals(baseKB, extendedKB, swapKB);
      const MemoryTotals actual = ComputeMemoryTotals(baseKB, extendedKB, swapKB);
      // ASSERT ends the test at the first mismatch, because one wrong formula would otherwise
      // report hundreds of combinations.
      ASSERT_EQ(actual.PhysicalMemoryKB, expected.PhysicalMemoryKB) << physicalKB << " KB, swap " << swapKB;
      ASSERT_EQ(actual.TotalMemoryKB, expected.TotalMemoryKB) << physicalKB << " KB, swap " << swapKB;
      ASSERT_EQ(actual.PhysicalPercent, expected.PhysicalPercent) << physicalKB << " KB, swap " << swapKB;
    }
  }
}

// The free share is cut to a whole number first and then taken from 100, so the used share rounds
// up: 1000 * 100 / 8192 = 12, giving 88. With 2147483647 KB free of 16000 the quotient is
// 13421772; its low 16 bits read as -13108, and 100 + 13108 = 13208.
TEST(ComputeMemoryPercent, UsedIsHundredMinusWholePercentFree) {
  struct Case {
    const char* name;
    std::int32_t freeKB;
    std::int32_t totalKB;
    std::int16_t expected;
  };
  const Case cases[] = {
      {"12.2 % free truncates to 12", 1000, 8192, 88},
      {"a quarter free", 4000, 16000, 75},
      {"nothing free", 0, 8192, 100},
      {"all free", 8192, 8192, 0},
      {"more free than the total is stored negative", 12000, 10000, -20},
      {"a total of 0 draws nothing as used", 1000, 0, 0},
      {"a negative total draws nothing as used", 1000, -5, 0},
      {"30 GB free of 64 GB: the product needs more than 32 bits", 30000000, 67108864, 56},
      {"host free memory held at the 32-bit maximum", kInt32Max, kInt32Max, 0},
      {"an out-of-range quotient keeps its low 16 bits", kInt32Max, 16000, 13208},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ComputeMemoryPercent(c.freeKB, c.totalKB), c.expected);
  }
}

TEST(ComputeMemoryPercent, WideningChangesNothingAMachineOfItsTimeCanReport) {
  // A free byte count of 32 bits shifted right by 10 stays below 4194304 KB.
  for (std::int32_t totalKB : {1, 7, 640, 8192, 16000, 40000, 4194303}) {
    // The step of 4099 gives 1024 free figures for each total, from 0 to 4193277. Many exceed the
    // total, so negative results and quotients beyond 16 bits are compared too.
    for (std::int32_t freeKB = 0; freeKB < 4194304; freeKB += 4099) {
      ASSERT_EQ(ComputeMemoryPercent(freeKB, totalKB), SixteenBitMemoryPercent(freeKB, totalKB))
          << freeKB << " KB free of " << totalKB;
    }
  }
}

// The free share is truncated, so a single used byte already counts: 39999 * 100 / 40000 = 99,
// giving 1. For 65535 free of 1 the quotient 6553500 keeps its low 16 bits, which read as -100,
// and 100 + 100 = 200.
TEST(ComputeHeapPercent, UsedRoundsUpAndSizeZeroIsSixtyFourKB) {
  struct Case {
    const char* name;
    std::uint16_t freeBytes;
    // A 16-bit field cannot hold 65536, so 0 stands for that size and is not a division by zero.
    std::uint16_t heapSize;
    std::int16_t expected;
  };
  const Case cases[] = {
      {"30000 free of 65536", 30000, 0, 55},
      {"all but one byte free of 65536", 65535, 0, 1},
      {"nothing free", 0, 0, 100},
      {"a quarter free of 40000", 10000, 40000, 75},
      {"one byte used of 40000", 39999, 40000, 1},
      {"all free of 40000", 40000, 40000, 0},
      {"more free than the size is stored negative", 50000, 40000, -25},
      {"an out-of-range quotient keeps its low 16 bits", 65535, 1, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ComputeHeapPercent(c.freeBytes, c.heapSize), c.expected);
  }
}

// The remaining bytes are 65536 minus the block size, and the percentage is derived from them. At
// 655 bytes, 64881 * 100 / 65536 = 99 and 1 % is used; one byte more gives 98 and 2 %. At 70000
// bytes the remainder is -4464, its share truncates towards zero to -6, and the result is 106.
TEST(ComputeBlockRemainingAndPercent, BlockCountsAgainstAFullSegment) {
  struct Case {
    const char* name;
    std::uint32_t blockSize;
    std::int32_t expectedRemaining;
    std::int16_t expectedPercent;
  };
  const Case cases[] = {
      {"block of 20000 bytes", 20000, 45536, 31},
      {"no block", 0, 65536, 0},
      {"one byte is already 1 %", 1, 65535, 1},
      {"655 bytes", 655, 64881, 1},
      {"656 bytes", 656, 64880, 2},
      {"a full segment", 65536, 0, 100},
      {"larger than a segment: negative remaining, above 100 %", 70000, -4464, 106},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int32_t remaining = ComputeBlockRemaining(c.blockSize);
    EXPECT_EQ(remaining, c.expectedRemaining);
    // The percentage takes the remainder just computed rather than the block size, so this line
    // also checks that the two functions fit together.
    EXPECT_EQ(ComputeBlockPercent(remaining), c.expectedPercent);
  }
}

// One resource's figure and threshold; every other figure and threshold is 0, where no condition stands.
struct AlarmCase {
  const char* name;
  ResourceKind kind;
  // Wide enough for free memory in KB; for the four heaps it holds a percentage.
  std::int32_t figure;
  std::int16_t threshold;
  bool expected;
};

// Writes one figure and its threshold and leaves the other fields alone, so both objects must come
// in freshly constructed.
void SetFigureAndThreshold(const AlarmCase& c, ResourceState& state, MonitorSettings& settings) {
  // This narrowed copy serves the heap rows. The memory row takes the full figure, since 40000
  // would turn into -25536 here.
  const auto percent = static_cast<std::int16_t>(c.figure);
  switch (c.kind) {
    case ResourceKind::Memory:
      state.FreeMemoryKB = c.figure;
      settings.GlobalMemoryAlarm = c.threshold;
      break;
    case ResourceKind::Gdi:
      state.GdiPercent = percent;
      settings.GdiHeapAlarm = c.threshold;
      break;
    case ResourceKind::User:
      state.UserPercent = percent;
      settings.UserHeapAlarm = c.threshold;
      break;
    case ResourceKind::Menu:
      state.MenuPercent = percent;
      settings.MenuHeapAlarm = c.threshold;
      break;
    case ResourceKind::String:
      state.StringPercent = percent;
      settings.StringHeapAlarm = c.threshold;
      break;
  }
}

// Free memory raises the alarm when it is below its threshold, a heap percentage when it is above;
// equality does not count in either direction. The figures are signed, so -5 is over a threshold
// of -6.
TEST(AlarmConditions, StrictSignedComparisonWithEachThreshold) {
  const AlarmCase cases[] = {
      {"free memory equal to the threshold", ResourceKind::Memory, 1000, 1000, false},
      {"free memory one KB below the threshold", ResourceKind::Memory, 999, 1000, true},
      {"free memory one KB above the threshold", ResourceKind::Memory, 1001, 1000, false},
      {"memory threshold 0 with nothing free", ResourceKind::Memory, 0, 0, false},
      {"negative memory threshold with nothing free", ResourceKind::Memory, 0, -1, false},
      {"memory threshold 40000 reads as -25536", ResourceKind::Memory, 0, static_cast<std::int16_t>(40000),
       false},
      {"memory threshold 32767 compared in 32 bits", ResourceKind::Memory, 32766, 32767, true},
      {"free memory above 32767 against the top threshold", ResourceKind::Memory, 40000, 32767, false},
      {"gdi equal to its threshold", ResourceKind::Gdi, 80, 80, false},
      {"gdi one above its threshold", ResourceKind::Gdi, 81, 80, true},
      {"gdi one below its threshold", ResourceKind::Gdi, 79, 80, false},
      {"gdi threshold 100 at a full heap", ResourceKind::Gdi, 100, 100, false},
      {"gdi compared signed", ResourceKind::Gdi, -5, -6, true},
      {"user equal to its threshold", ResourceKind::User, 80, 80, false},
      {"user one above its threshold", ResourceKind::User, 81, 80, true},
      {"user threshold 100 at a full heap", ResourceKind::User, 100, 100, false},
      {"unmeasured menu heap against -1", ResourceKind::Menu, 0, -1, true},
      {"unmeasured menu heap against 0", ResourceKind::Menu, 0, 0, false},
      {"menu one above its threshold", ResourceKind::Menu, 51, 50, true},
      {"unmeasured string heap against -1", ResourceKind::String, 0, -1, true},
      {"unmeasured string heap against 0", ResourceKind::String, 0, 0, false},
      {"string equal to its threshold", ResourceKind::String, 50, 50, false},
  };
  for (const AlarmCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh objects for each row keep the figure and threshold of the previous row from raising a
    // second condition.
    ResourceState state;
    MonitorSettings settings;
    SetFigureAndThreshold(c, state, settings);
    for (ResourceKind kind : kAllResourceKinds) {
      // Asks about the other kinds too: they must stay false while the chosen one stands, which
      // shows that no kind reads another's figure or threshold.
      EXPECT_EQ(IsOverThreshold(kind, state, settings), kind == c.kind && c.expected)
          << "kind " << static_cast<int>(kind);
    }
    EXPECT_EQ(EvaluateAlarm(state, settings), c.expected);
  }
}

// On the machine the program runs on the memory threshold is MB, compared with the free KB in 64 bits; a
// described machine keeps KB. Zero and negative thresholds never stand on either.
TEST(AlarmConditions, MemoryThresholdIsMBOnTheHostAndKBOnADescribedMachine) {
  struct Case {
    const char* name;
    Flag16 modernHost;
    std::int32_t freeKB;
    std::int16_t threshold;
    bool expected;
  };
  const Case cases[] = {
      {"host: free exactly 300 MB", 1, 307200, 300, false},
      {"host: one KB below 300 MB", 1, 307199, 300, true},
      {"host: 300 KB free against the default", 1, 300, 300, true},
      {"host: top threshold, exactly 32767 MB free", 1, 33553408, 32767, false},
      {"host: top threshold, one KB less", 1, 33553407, 32767, true},
      {"host: 18575 MB against 17975 MB free", 1, 18406400, 18575, true},
      {"host: 17000 MB against 17975 MB free", 1, 18406400, 17000, false},
      {"host: threshold 0 with nothing free", 1, 0, 0, false},
      {"host: negative threshold with nothing free", 1, 0, -1, false},
      {"host: 40000 reads as -25536", 1, 0, static_cast<std::int16_t>(40000), false},
      {"described: free exactly 300 KB", 0, 300, 300, false},
      {"described: one KB below 300 KB", 0, 299, 300, true},
      {"described: 300 MB free against 300", 0, 307199, 300, false},
      {"described: threshold 0 with nothing free", 0, 0, 0, false},
      {"described: negative threshold with nothing free", 0, 0, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResourceState state;
    state.IsModernHost = c.modernHost;
    state.FreeMemoryKB = c.freeKB;
    MonitorSettings settings;
    settings.GlobalMemoryAlarm = c.threshold;
    EXPECT_EQ(IsOverThreshold(ResourceKind::Memory, state, settings), c.expected);
    // No heap threshold is set, so the overall alarm must agree with the memory condition alone.
    EXPECT_EQ(EvaluateAlarm(state, settings), c.expected);
  }
}

// On the host a GDI or USER row that is not measured never stands, even against a negative threshold; measured,
// it compares as anywhere. A described machine compares the 0 an unmeasured row holds.
TEST(AlarmConditions, RowsNotMeasuredOnTheHostNeverStand) {
  struct Case {
    const char* name;
    Flag16 modernHost;
    Flag16 measured;
    bool expected;
  };
  const Case cases[] = {
      {"host, not measured", 1, 0, false},
      {"host, measured", 1, 1, true},
      {"described, not measured", 0, 0, true},
      {"described, measured", 0, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (ResourceKind kind : {ResourceKind::Gdi, ResourceKind::User}) {
      ResourceState state;
      state.IsModernHost = c.modernHost;
      state.FreeMemoryKB = 1000000;
      (kind == ResourceKind::Gdi ? state.GdiMeasured : state.UserMeasured) = c.measured;
      MonitorSettings settings;
      // The percentages are left at 0, which is above -1, so a plain comparison would raise the
      // alarm in all four rows. Just the host's measured flag can hold it back.
      settings.GdiHeapAlarm = settings.UserHeapAlarm = -1;
      // A memory threshold of 0 keeps free memory out of this test.
      settings.GlobalMemoryAlarm = 0;
      EXPECT_EQ(IsOverThreshold(kind, state, settings), c.expected) << "kind " << static_cast<int>(kind);
    }
  }
}

}  // namespace
}  // namespace galemetr
