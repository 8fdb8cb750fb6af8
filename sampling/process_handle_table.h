// The processes a host sample counts GUI objects of, each kept open from the sample that first lists it until it
// ends or leaves the table: a sample then costs one list of the processes and two counts per process, instead of
// an open, two counts, a start-time read and a close for every process. Free of Win32: the platform's calls come
// through ProcessCalls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sampling/gui_object_source.h"

namespace galemetr {

// The platform calls a pass over the processes makes; the host's realisation is Win32's, a test's counts them.
class ProcessCalls {
 public:
  // A process opened for reading its counts; kNoHandle when it could not be opened.
  using Handle = std::uintptr_t;
  static constexpr Handle kNoHandle = 0;

  virtual ~ProcessCalls() = default;

  // Writes the ids of the running processes into `ids`; how many it wrote, or nothing when the list could not be
  // read. A list that fills `ids` may have been cut.
  virtual std::optional<std::size_t> ListProcesses(std::span<std::uint32_t> ids) = 0;
  virtual Handle Open(std::uint32_t processId) = 0;
  // When the process started, in the platform's unit; 0 when it cannot be read.
  virtual std::uint64_t StartTime(Handle process) = 0;
  virtual GuiCount CountGuiObjects(Handle process, GuiObjectKind kind) = 0;
  virtual void Close(Handle process) = 0;
};

class ProcessHandleTable {
 public:
  // At most this many processes are counted at a sample: a session with more is counted over the first ones the
  // platform lists.
  static constexpr std::size_t kMaxProcesses = 4096;
  // What a desktop needs from the start; the room doubles when a list fills it, up to kMaxProcesses.
  static constexpr std::size_t kFirstRoom = 512;

  explicit ProcessHandleTable(ProcessCalls& calls);
  ~ProcessHandleTable();
  ProcessHandleTable(const ProcessHandleTable&) = delete;
  ProcessHandleTable& operator=(const ProcessHandleTable&) = delete;

  // One pass: the list, then each listed process counted through its kept handle (opened, and its start time
  // read, when it is new). A process no longer listed, or whose handle a count refuses, is closed; one that is
  // listed again is opened anew. The result is valid until the next pass.
  ProcessPass CountProcesses();

  std::size_t OpenHandles() const;
  // The room the table holds now (kFirstRoom to kMaxProcesses).
  std::size_t Room() const { return ids_.size(); }

 private:
  struct Entry {
    std::uint32_t processId = 0;
    ProcessCalls::Handle handle = ProcessCalls::kNoHandle;
    std::uint64_t started = 0;
  };

  std::size_t ListAll();
  void Grow(std::size_t room);
  // The entry for a listed process: the kept one when there is one, else a new one.
  Entry TakeOrOpen(std::uint32_t processId, std::size_t& oldAt);
  void CloseAll(std::vector<Entry>& entries);

  ProcessCalls& calls_;
  std::vector<std::uint32_t> ids_;
  // The entries of the latest pass in the order of their ids, and the room the next pass builds its own in.
  std::vector<Entry> entries_;
  std::vector<Entry> nextEntries_;
  std::vector<ProcessGuiObjects> processes_;
};

}  // namespace galemetr
