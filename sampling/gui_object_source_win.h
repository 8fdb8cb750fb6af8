// The GUI object counts of the running Windows session: GetGuiResources, the process list and the registry.
#pragma once

#include <windows.h>

#include "sampling/gui_object_source.h"
#include "sampling/process_handle_table.h"

namespace galemetr {

// Win32's process list, OpenProcess with PROCESS_QUERY_LIMITED_INFORMATION, GetGuiResources, the start time and
// CloseHandle: the calls the handle table makes.
class Win32ProcessCalls final : public ProcessCalls {
 public:
  std::optional<std::size_t> ListProcesses(std::span<std::uint32_t> ids) override;
  Handle Open(std::uint32_t processId) override;
  std::uint64_t StartTime(Handle process) override;
  GuiCount CountGuiObjects(Handle process, GuiObjectKind kind) override;
  void Close(Handle process) override;
};

// Each process is kept open while it is listed (ProcessHandleTable), so that a steady session costs one list
// and two counts per process a pass.
class Win32GuiObjectSource final : public GuiObjectSource {
 public:
  Win32GuiObjectSource() = default;

  SessionGuiObjects CountSession() override;
  ProcessPass CountProcesses() override;
  GuiObjectQuotas ReadQuotas() override;
  void ReadImageName(std::uint32_t processId, std::span<char> name) override;

 private:
  Win32ProcessCalls calls_;
  ProcessHandleTable table_{calls_};
};

}  // namespace galemetr
