// The memory read-out's figure and unit: whole figures on the host, the low digits on a described machine.
#include <gtest/gtest.h>

#include <cstdint>

#include "display/memory_readout.h"

namespace galemetr {
namespace {

TEST(MemoryReadout, HostFiguresMoveToLargerUnitsInsteadOfBeingCut) {
  struct Case {
    std::int32_t freeKB;
    MemoryReadout shown;
  };
  const Case cases[] = {
      {0, {0, MemoryUnit::KB}},
      {300, {300, MemoryUnit::KB}},
      {99999, {99999, MemoryUnit::KB}},
      // 100,000 KB is 97.66 MB.
      {100000, {97, MemoryUnit::MB}},
      {12345678, {12056, MemoryUnit::MB}},
      {21000000, {20507, MemoryUnit::MB}},
      // The last KB count that is at most 99,999 MB, and the first that is 100,000 MB.
      {102399999, {99999, MemoryUnit::MB}},
      {102400000, {97, MemoryUnit::GB}},
      {1073741823, {1023, MemoryUnit::GB}},
      {1073741824, {1024, MemoryUnit::GB}},
      // The probe holds the count at the 32-bit signed maximum.
      {INT32_MAX, {2047, MemoryUnit::GB}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.freeKB << " KB");
    const MemoryReadout shown = MemoryReadoutFor(c.freeKB, true);
    EXPECT_EQ(shown.figure, c.shown.figure);
    EXPECT_EQ(shown.unit, c.shown.unit);
    EXPECT_LE(shown.figure, kReadoutMaximum);
  }
}

TEST(MemoryReadout, DescribedMachineKeepsTheAmountInKB) {
  for (std::int32_t freeKB : {0, 99999, 100000, 12345678, INT32_MAX}) {
    SCOPED_TRACE(freeKB);
    EXPECT_EQ(MemoryReadoutFor(freeKB, false), (MemoryReadout{freeKB, MemoryUnit::KB}));
  }
}

}  // namespace
}  // namespace galemetr
