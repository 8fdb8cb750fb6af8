// The processes a host sample counts, each kept open while it is listed.
#include "sampling/process_handle_table.h"

#include <algorithm>

namespace galemetr {

namespace {

// The worse of two statuses: not implemented, then refused, then counted.
GuiCountStatus Worse(GuiCountStatus a, GuiCountStatus b) {
  return static_cast<int>(a) > static_cast<int>(b) ? a : b;
}

}  // namespace

ProcessHandleTable::ProcessHandleTable(ProcessCalls& calls) : calls_(calls) { Grow(kFirstRoom); }

ProcessHandleTable::~ProcessHandleTable() { CloseAll(entries_); }

void ProcessHandleTable::Grow(std::size_t room) {
  ids_.resize(room);
  entries_.reserve(room);
  nextEntries_.reserve(room);
  processes_.reserve(room);
}

// A list that fills the room may have been cut: the room doubles and the list is read again, up to the cap.
std::size_t ProcessHandleTable::ListAll() {
  for (;;) {
    const std::optional<std::size_t> listed = calls_.ListProcesses(ids_);
    if (!listed) return 0;
    const std::size_t count = std::min(*listed, ids_.size());
    if (count < ids_.size() || ids_.size() >= kMaxProcesses) return count;
    Grow(std::min(ids_.size() * 2, kMaxProcesses));
  }
}

ProcessHandleTable::Entry ProcessHandleTable::TakeOrOpen(std::uint32_t processId, std::size_t& oldAt) {
  // Both lists are in the order of the ids: the kept entries before this id have left the list.
  while (oldAt < entries_.size() && entries_[oldAt].processId < processId) {
    if (entries_[oldAt].handle != ProcessCalls::kNoHandle) calls_.Close(entries_[oldAt].handle);
    ++oldAt;
  }
  if (oldAt < entries_.size() && entries_[oldAt].processId == processId &&
      entries_[oldAt].handle != ProcessCalls::kNoHandle) {
    // While a handle is open the platform gives its id to no other process: the kept handle is this process's.
    return entries_[oldAt++];
  }
  if (oldAt < entries_.size() && entries_[oldAt].processId == processId) ++oldAt;
  Entry entry{processId, calls_.Open(processId), 0};
  if (entry.handle != ProcessCalls::kNoHandle) entry.started = calls_.StartTime(entry.handle);
  return entry;
}

ProcessPass ProcessHandleTable::CountProcesses() {
  const std::size_t count = ListAll();
  std::sort(ids_.begin(), ids_.begin() + static_cast<std::ptrdiff_t>(count));
  nextEntries_.clear();
  processes_.clear();
  std::size_t oldAt = 0;
  for (std::size_t index = 0; index < count; ++index) {
    // The platform lists each process once; a repeated id would be counted twice.
    if (index > 0 && ids_[index] == ids_[index - 1]) continue;
    Entry entry = TakeOrOpen(ids_[index], oldAt);
    ProcessGuiObjects counted{entry.processId, 0, 0, false, entry.started};
    if (entry.handle != ProcessCalls::kNoHandle) {
      const GuiCount gdi = calls_.CountGuiObjects(entry.handle, GuiObjectKind::Gdi);
      const GuiCount user = calls_.CountGuiObjects(entry.handle, GuiObjectKind::User);
      const GuiCountStatus status = Worse(gdi.Status, user.Status);
      if (status == GuiCountStatus::NotImplemented) {
        // A platform that cannot count at all: every handle is closed and nothing more is asked of it.
        calls_.Close(entry.handle);
        CloseAll(nextEntries_);
        for (; oldAt < entries_.size(); ++oldAt) {
          if (entries_[oldAt].handle != ProcessCalls::kNoHandle) calls_.Close(entries_[oldAt].handle);
        }
        entries_.clear();
        return {{}, GuiCountStatus::NotImplemented};
      }
      if (status == GuiCountStatus::Counted) {
        counted = {entry.processId, gdi.Objects, user.Objects, true, entry.started};
      } else {
        // A handle the platform no longer counts through (its process ended, say) is not kept: the next pass
        // opens the id anew.
        calls_.Close(entry.handle);
        entry.handle = ProcessCalls::kNoHandle;
      }
    }
    nextEntries_.push_back(entry);
    processes_.push_back(counted);
  }
  for (; oldAt < entries_.size(); ++oldAt) {
    if (entries_[oldAt].handle != ProcessCalls::kNoHandle) calls_.Close(entries_[oldAt].handle);
  }
  entries_.swap(nextEntries_);
  return {processes_, GuiCountStatus::Counted};
}

std::size_t ProcessHandleTable::OpenHandles() const {
  return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& entry) {
    return entry.handle != ProcessCalls::kNoHandle;
  }));
}

void ProcessHandleTable::CloseAll(std::vector<Entry>& entries) {
  for (const Entry& entry : entries) {
    if (entry.handle != ProcessCalls::kNoHandle) calls_.Close(entry.handle);
  }
  entries.clear();
}

}  // namespace galemetr
