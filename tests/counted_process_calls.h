// A described set of running processes behind the handle table's seam, counting every call made through it and
// the handles open, for the table's tests and its benchmark.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "sampling/process_handle_table.h"

namespace galemetr::test {

struct ProcessCallCounts {
  std::size_t lists = 0, opens = 0, startTimes = 0, counts = 0, closes = 0;
  friend bool operator==(const ProcessCallCounts&, const ProcessCallCounts&) = default;
};

class CountedProcessCalls final : public ProcessCalls {
 public:
  struct Running {
    std::uint32_t id;
    std::uint64_t started;
    std::uint32_t gdi, user;
  };

  // Processes 4, 8, 12 ... each with a few objects, started at its own time.
  explicit CountedProcessCalls(std::size_t processes) {
    for (std::uint32_t n = 1; n <= processes; ++n) running.push_back({4 * n, 1000 + n, n % 50, n % 30});
  }

  std::optional<std::size_t> ListProcesses(std::span<std::uint32_t> ids) override {
    ++calls.lists;
    const std::size_t listed = std::min(ids.size(), running.size());
    for (std::size_t i = 0; i < listed; ++i) ids[i] = running[i].id;
    return listed;
  }
  Handle Open(std::uint32_t processId) override {
    ++calls.opens;
    if (std::find(refusedOpens.begin(), refusedOpens.end(), processId) != refusedOpens.end()) return kNoHandle;
    const auto found = std::find_if(running.begin(), running.end(), [&](const Running& r) { return r.id == processId; });
    if (found == running.end()) return kNoHandle;
    const Handle handle = nextHandle++;
    open[handle] = *found;
    return handle;
  }
  std::uint64_t StartTime(Handle process) override {
    ++calls.startTimes;
    return open.at(process).started;
  }
  // A handle whose process has ended is refused, as the platform refuses one to a process that is gone.
  GuiCount CountGuiObjects(Handle process, GuiObjectKind kind) override {
    ++calls.counts;
    const Running& held = open.at(process);
    const bool alive = std::any_of(running.begin(), running.end(), [&](const Running& r) {
      return r.id == held.id && r.started == held.started;
    });
    if (!alive) return {GuiCountStatus::Refused, 0};
    return {GuiCountStatus::Counted, kind == GuiObjectKind::Gdi ? held.gdi : held.user};
  }
  void Close(Handle process) override {
    ++calls.closes;
    if (open.erase(process) == 0) ++closesOfUnknownHandles;
  }

  // The calls made since the last look, counted afresh from now.
  ProcessCallCounts TakeCalls() {
    const ProcessCallCounts taken = calls;
    calls = {};
    return taken;
  }

  std::vector<Running> running;
  std::map<Handle, Running> open;
  // Listed, but not opened for us (another user's, say).
  std::vector<std::uint32_t> refusedOpens;
  ProcessCallCounts calls;
  std::size_t closesOfUnknownHandles = 0;
  Handle nextHandle = 1;
};

}  // namespace galemetr::test
