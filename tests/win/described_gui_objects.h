// A described session's GUI objects for the host probe (Wine cannot count real ones): the session's counts,
// a process list with names, the quotas, and how often the probe asked for each.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "sampling/gui_object_source.h"

namespace galemetr::test {

struct DescribedProcess {
  std::uint32_t id = 0;
  std::string name;
  std::uint32_t gdi = 0;
  std::uint32_t user = 0;
  bool opens = true;
};

class DescribedGuiObjects final : public GuiObjectSource {
 public:
  GuiCountStatus sessionStatus = GuiCountStatus::Counted;
  GuiObjectCounts session;
  // NotImplemented: a process's count says the platform cannot count.
  GuiCountStatus passStatus = GuiCountStatus::Counted;
  std::vector<DescribedProcess> processes;
  GuiObjectQuotas quotas;

  int sessionCalls = 0;
  int passes = 0;
  int quotaReads = 0;
  std::vector<std::uint32_t> namesRead;

  SessionGuiObjects CountSession() override {
    ++sessionCalls;
    return {sessionStatus, sessionStatus == GuiCountStatus::Counted ? session : GuiObjectCounts{}};
  }

  ProcessPass CountProcesses() override {
    ++passes;
    if (passStatus == GuiCountStatus::NotImplemented) return {{}, passStatus};
    counted_.clear();
    for (const DescribedProcess& process : processes) {
      counted_.push_back({process.id, process.opens ? process.gdi : 0, process.opens ? process.user : 0,
                          process.opens});
    }
    return {counted_, GuiCountStatus::Counted};
  }

  GuiObjectQuotas ReadQuotas() override {
    ++quotaReads;
    return quotas;
  }

  void ReadImageName(std::uint32_t processId, std::span<char> name) override {
    namesRead.push_back(processId);
    const auto process = std::find_if(processes.begin(), processes.end(),
                                      [&](const DescribedProcess& p) { return p.id == processId; });
    const std::string found = process != processes.end() ? process->name : std::string();
    const std::size_t length = std::min(found.size(), name.size() - 1);
    std::memcpy(name.data(), found.data(), length);
    name[length] = '\0';
  }

 private:
  std::vector<ProcessGuiObjects> counted_;
};

}  // namespace galemetr::test
