// GDI and USER readings over a GuiObjectSource allocate nothing per sample.
#include "sampling/fake_probe.h"
#include "sampling/gui_object_readings.h"

#include <gtest/gtest.h>

#include "tests/allocation_counter.h"
#include "tests/described_gui_session.h"

namespace galemetr {
namespace {

TEST(GuiObjectReadings, ASampleOfBothRowsAllocatesNothing) {
  test::DescribedGuiSession session(300);
  FakeProbe clock;
  GuiObjectReadings readings(session, clock);
  readings.Read(GuiObjectKind::Gdi);  // the quotas are read at the first pass
  readings.Read(GuiObjectKind::User);
  const std::uint64_t before = test::AllocationCount();
  for (int sample = 0; sample < 10; ++sample) {
    readings.Read(GuiObjectKind::Gdi);
    readings.Read(GuiObjectKind::User);
  }
  const std::uint64_t after = test::AllocationCount();
  EXPECT_EQ(after, before);
  // Each pass named the busiest process.
  ASSERT_NE(readings.LatestReport(GuiObjectKind::Gdi), nullptr);
  EXPECT_STREQ(readings.LatestReport(GuiObjectKind::Gdi)->ImageName.data(), "explorer.exe");
}

}  // namespace
}  // namespace galemetr
