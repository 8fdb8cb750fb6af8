// Where a modern host's GDI and USER object counts come from: the session, each process, and the quotas.
#pragma once

#include <cstdint>
#include <span>

#include "sampling/gui_object_limit.h"

namespace galemetr {

// What a count came to: a figure, a refusal (this process or handle only), or a platform that cannot count
// GUI objects at all.
enum class GuiCountStatus { Counted, Refused, NotImplemented };

// One count of one kind for one process or the session.
struct GuiCount {
  GuiCountStatus Status = GuiCountStatus::Refused;
  std::uint32_t Objects = 0;
};

struct SessionGuiObjects {
  GuiCountStatus Status = GuiCountStatus::Refused;
  GuiObjectCounts Objects;
};

struct ProcessPass {
  std::span<const ProcessGuiObjects> Processes;
  // NotImplemented when any process's count said so; Counted otherwise, refusals being marked per process.
  GuiCountStatus Status = GuiCountStatus::Counted;
};

class GuiObjectSource {
 public:
  virtual ~GuiObjectSource() = default;

  // Both kinds for the whole session at once, where the platform offers it.
  virtual SessionGuiObjects CountSession() = 0;
  // One pass over the processes, each counted for both kinds; the list stays the source's own and is valid
  // until the next pass.
  virtual ProcessPass CountProcesses() = 0;
  // The registry's per-process quotas as it holds them, nothing where it names none.
  virtual GuiObjectQuotas ReadQuotas() = 0;
  // The image name of a process ("explorer.exe") in UTF-8, ended with 0; empty when it cannot be read.
  virtual void ReadImageName(std::uint32_t processId, std::span<char> name) = 0;
};

}  // namespace galemetr
