// A described session of many processes for the GDI and USER readings, held from construction on so that a
// pass allocates nothing: small counts everywhere, one in seven processes that cannot be opened, and the last
// process, "explorer.exe", the busiest, near its GDI quota.
#pragma once

#include <cstring>
#include <vector>

#include "sampling/gui_object_source.h"

namespace galemetr::test {

class DescribedGuiSession final : public GuiObjectSource {
 public:
  static constexpr std::uint32_t kBusiestId = 4242;

  explicit DescribedGuiSession(std::size_t processes) : processes_(processes) {
    for (std::size_t index = 0; index < processes; ++index) {
      processes_[index] = {static_cast<std::uint32_t>(index * 4), static_cast<std::uint32_t>(index % 97),
                           static_cast<std::uint32_t>(index % 89), index % 7 != 0};
    }
    processes_.back() = {kBusiestId, 9500, 20, true};
  }
  SessionGuiObjects CountSession() override { return {GuiCountStatus::Counted, {12000, 9000}}; }
  ProcessPass CountProcesses() override { return {processes_, GuiCountStatus::Counted}; }
  GuiObjectQuotas ReadQuotas() override { return {}; }
  void ReadImageName(std::uint32_t, std::span<char> name) override {
    std::strncpy(name.data(), "explorer.exe", name.size());
  }

 private:
  std::vector<ProcessGuiObjects> processes_;
};

}  // namespace galemetr::test
