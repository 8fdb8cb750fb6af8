// GDI and USER readings over a GuiObjectSource allocate nothing per sample.
#include "sampling/gui_object_readings.h"

#include <array>
#include <cstring>

#include <gtest/gtest.h>

#include "tests/allocation_counter.h"

namespace galemetr {
namespace {

// A session of 300 processes held in a fixed array, the last of them the most loaded, so that each pass also
// names a process.
class FixedSession final : public GuiObjectSource {
 public:
  FixedSession() {
    for (std::uint32_t index = 0; index < processes_.size(); ++index) processes_[index] = {index + 4, 20, 10, true};
    processes_.back() = {9999, 9000, 8000, true};
  }
  SessionGuiObjects CountSession() override { return {GuiCountStatus::Counted, {15000, 12000}}; }
  ProcessPass CountProcesses() override { return {processes_, GuiCountStatus::Counted}; }
  GuiObjectQuotas ReadQuotas() override { return {}; }
  void ReadImageName(std::uint32_t, std::span<char> name) override {
    std::strncpy(name.data(), "busy.exe", name.size());
  }

 private:
  std::array<ProcessGuiObjects, 300> processes_{};
};

TEST(GuiObjectReadings, ASampleOfBothRowsAllocatesNothing) {
  FixedSession session;
  GuiObjectReadings readings(session);
  readings.Read(GuiObjectKind::Gdi);  // the quotas are read at the first pass
  readings.Read(GuiObjectKind::User);
  const std::uint64_t before = test::AllocationCount();
  for (int sample = 0; sample < 10; ++sample) {
    readings.Read(GuiObjectKind::Gdi);
    readings.Read(GuiObjectKind::User);
  }
  const std::uint64_t after = test::AllocationCount();
  EXPECT_EQ(after, before);
  ASSERT_NE(readings.LatestReport(GuiObjectKind::Gdi), nullptr);
  EXPECT_STREQ(readings.LatestReport(GuiObjectKind::Gdi)->ImageName.data(), "busy.exe");
}

}  // namespace
}  // namespace galemetr
