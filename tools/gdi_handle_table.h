// Counting another process's GDI objects where GetGuiResources is missing (Wine): its handle table, read from outside.
#pragma once

#include <windows.h>

#include <optional>

namespace galemetr::tools {

// The objects in use in the process's GDI handle table, which the process's environment block points to. Wine
// keeps one table per process, so this counts the process's own objects; Windows shares one table in a session,
// so there GetGuiResources is the count to use. Entries of 24 bytes, each with its object's type at byte 14, 0 once
// the object is deleted. Nothing when the table cannot be read. The layout is checked first on this process's own
// table: 50 pens made must show as 50 entries more and go again when deleted, else nothing is counted at all.
class GdiHandleTable {
 public:
  // The process needs PROCESS_QUERY_INFORMATION and PROCESS_VM_READ.
  explicit GdiHandleTable(HANDLE process);
  std::optional<int> ObjectsInUse() const;

 private:
  HANDLE process_;
  void* table_ = nullptr;
};

}  // namespace galemetr::tools
