// The GUI object counts of the running Windows session: GetGuiResources, the process list and the registry.
#pragma once

#include <windows.h>

#include <memory>

#include "sampling/gui_object_source.h"

namespace galemetr {

// Holds room for the process list from its construction on, so that a pass allocates nothing; a session with
// more processes than that room is counted over the first ones the platform lists.
class Win32GuiObjectSource final : public GuiObjectSource {
 public:
  static constexpr std::size_t kMaxProcesses = 4096;

  Win32GuiObjectSource();

  SessionGuiObjects CountSession() override;
  ProcessPass CountProcesses() override;
  GuiObjectQuotas ReadQuotas() override;
  void ReadImageName(std::uint32_t processId, std::span<char> name) override;

 private:
  struct Room {
    DWORD ids[kMaxProcesses];
    ProcessGuiObjects processes[kMaxProcesses];
  };
  std::unique_ptr<Room> room_;
};

}  // namespace galemetr
