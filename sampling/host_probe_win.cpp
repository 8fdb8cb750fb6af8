// The host's answers to the probe: version, memory from GlobalMemoryStatusEx, GUI objects against the limit
// that bites, no global heap.
#include "sampling/host_probe_win.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "sampling/gui_object_source_win.h"
#include "sampling/host_memory.h"

namespace galemetr {

namespace {

// Ignores case for ASCII letters only. The sizes are compared first because std::equal reads as
// many characters from `right` as `left` has.
bool SameModuleName(std::string_view left, std::string_view right) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  return left.size() == right.size() &&
         std::equal(left.begin(), left.end(), right.begin(), [&](char a, char b) { return lower(a) == lower(b); });
}

std::optional<GuiObjectKind> GuiKindOf(Handle16 module) {
  if (module == kHostGdiModule) return GuiObjectKind::Gdi;
  if (module == kHostUserModule) return GuiObjectKind::User;
  return std::nullopt;
}

}  // namespace

HostProbe::HostProbe() : HostProbe(std::make_unique<Win32GuiObjectSource>()) {}

// ownGuiObjects_ stays null here, as the caller keeps the source.
HostProbe::HostProbe(GuiObjectSource& guiObjects, MemoryStatusReader readMemoryStatus)
    : guiObjects_(guiObjects, *this), readMemoryStatus_(readMemoryStatus) {}

// ownGuiObjects_ is declared before guiObjects_, so the source exists before the readings take a
// reference to it and is destroyed after them. Keep that order in the class.
HostProbe::HostProbe(std::unique_ptr<GuiObjectSource> ownGuiObjects)
    : ownGuiObjects_(std::move(ownGuiObjects)),
      guiObjects_(*ownGuiObjects_, *this),
      readMemoryStatus_(&::GlobalMemoryStatusEx) {}

// The low byte is the major version and the high byte the minor, as DetectWindowsVersion splits
// them: 6.2 comes as 0x0206.
std::uint16_t HostProbe::ReadVersion() { return LOWORD(GetVersion()); }

// User-mode code cannot reach the clock's ports.
std::optional<CmosBytes> HostProbe::ReadCmos() { return std::nullopt; }

PlatformMemorySizes HostProbe::ReadPlatformMemorySizes() {
  return HostPlatformMemorySizes(ReadMemoryStatus().ullTotalPhys);
}

// The WF_ENHANCED bit makes DiscoverMemorySizes ask for the swap file although IsWin31 is 0.
std::uint32_t HostProbe::ReadWinFlags() { return kHostWinFlags; }

void HostProbe::ReadMemManInfo(MEMMANINFO& info) {
  // Both totals come from one call, so their difference is consistent: 16 GB physical and a 20 GB
  // commit limit leave 4 GB, or 1048576 pages of 4096 bytes.
  const MEMORYSTATUSEX status = ReadMemoryStatus();
  FillHostMemManInfo(status.ullTotalPhys, status.ullTotalPageFile, info);
}

void HostProbe::ReadSystemHeapInfo(SYSHEAPINFO& info) { info.hUserSegment = 0; }

Handle16 HostProbe::FindModule(std::string_view name) {
  if (SameModuleName(name, "GDI")) return kHostGdiModule;
  if (SameModuleName(name, "USER")) return kHostUserModule;
  return 0;
}

// The host has no global heap: the list is empty and no block can be locked or read.
void HostProbe::ReadGlobalInfo(GLOBALINFO& info) { info.wcItems = 0; }
bool HostProbe::FirstGlobalBlock(GLOBALENTRY&) { return false; }
bool HostProbe::NextGlobalBlock(GLOBALENTRY&) { return false; }
std::optional<std::span<const std::uint8_t>> HostProbe::LockBlock(Handle16) { return std::nullopt; }
void HostProbe::UnlockBlock(Handle16) {}
void HostProbe::ReadBlockEntry(Handle16, GLOBALENTRY&) {}

// The commit still available: free memory including virtual memory.
std::uint64_t HostProbe::ReadFreeSpace() { return ReadMemoryStatus().ullAvailPageFile; }

std::optional<HeapSpaces> HostProbe::ReadHeapSpaces(Handle16 module) {
  const std::optional<GuiObjectKind> kind = GuiKindOf(module);
  // A handle of 0, which FindModule gives for an unknown name, ends here without a pass over the
  // processes.
  if (!kind) return std::nullopt;
  return guiObjects_.Read(*kind);
}

// Counts nothing itself: the report is the one left by the latest ReadHeapSpaces for that kind, so
// the heap has to be read first.
const GuiLimitReport* HostProbe::LimitThatBites(ResourceKind kind) {
  if (kind == ResourceKind::Gdi) return guiObjects_.LatestReport(GuiObjectKind::Gdi);
  if (kind == ResourceKind::User) return guiObjects_.LatestReport(GuiObjectKind::User);
  return nullptr;
}

const GuiObjectHistory* HostProbe::GuiObjectOutlooks() { return &guiObjects_.History(); }

// Wraps to 0 after about 49.7 days, so an interval needs unsigned 32-bit subtraction: from
// 0xFFFFFFFB to 5 is 10 ms. The GUI object readings take their pass times from here too.
std::uint32_t HostProbe::ReadTickCount() { return GetTickCount(); }

std::optional<HostMemoryTotals> HostProbe::ReadHostMemoryTotals() {
  const MEMORYSTATUSEX status = ReadMemoryStatus();
  return HostMemoryTotals{status.ullTotalPhys, status.ullTotalPageFile};
}

MEMORYSTATUSEX HostProbe::ReadMemoryStatus() {
  MEMORYSTATUSEX status{};
  // GlobalMemoryStatusEx fails unless dwLength holds the structure's size before the call.
  status.dwLength = sizeof status;
  readMemoryStatus_(&status);  // on failure every figure stays 0
  return status;
}

}  // namespace galemetr
