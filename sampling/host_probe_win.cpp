// The host's answers to the probe: version, memory from GlobalMemoryStatusEx, GUI objects against the limit
// that bites, no global heap.
#include "sampling/host_probe_win.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "sampling/gui_object_source_win.h"

namespace galemetr {

namespace {

constexpr std::uint32_t WF_PMODE = 0x01;

// The host has no conventional memory of its own; a PC's was always 640 KB below the first megabyte.
constexpr std::uint32_t kBaseMemoryKB = 640;
constexpr std::uint64_t kFirstMegabyteKB = 1024;
constexpr std::uint16_t kPageSize = 4096;

template <typename Narrow>
Narrow HeldAt(std::uint64_t value, Narrow largest) {
  return static_cast<Narrow>(std::min<std::uint64_t>(value, largest));
}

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

HostProbe::HostProbe(GuiObjectSource& guiObjects, MemoryStatusReader readMemoryStatus)
    : guiObjects_(guiObjects), readMemoryStatus_(readMemoryStatus) {}

HostProbe::HostProbe(std::unique_ptr<GuiObjectSource> ownGuiObjects)
    : ownGuiObjects_(std::move(ownGuiObjects)),
      guiObjects_(*ownGuiObjects_),
      readMemoryStatus_(&::GlobalMemoryStatusEx) {}

std::uint16_t HostProbe::ReadVersion() { return LOWORD(GetVersion()); }

// User-mode code cannot reach the clock's ports.
std::optional<CmosBytes> HostProbe::ReadCmos() { return std::nullopt; }

PlatformMemorySizes HostProbe::ReadPlatformMemorySizes() {
  const std::uint64_t physicalKB = ReadMemoryStatus().ullTotalPhys >> 10;
  const std::uint64_t extendedKB = physicalKB > kFirstMegabyteKB ? physicalKB - kFirstMegabyteKB : 0;
  // Held so that base plus extended memory stays a positive signed 32-bit figure.
  constexpr std::uint32_t kLargestExtendedKB = std::numeric_limits<std::int32_t>::max() - kBaseMemoryKB;
  return {kBaseMemoryKB, HeldAt<std::uint32_t>(extendedKB, kLargestExtendedKB)};
}

// Protected mode with paged virtual memory, which is what enhanced mode meant.
std::uint32_t HostProbe::ReadWinFlags() { return WF_PMODE | WF_ENHANCED; }

// The swap file is the part of the commit limit beyond physical memory.
void HostProbe::ReadMemManInfo(MEMMANINFO& info) {
  const MEMORYSTATUSEX status = ReadMemoryStatus();
  const std::uint64_t beyondPhysical =
      status.ullTotalPageFile > status.ullTotalPhys ? status.ullTotalPageFile - status.ullTotalPhys : 0;
  info.wPageSize = kPageSize;
  info.dwSwapFilePages = HeldAt<std::uint32_t>(beyondPhysical / kPageSize, std::numeric_limits<std::uint32_t>::max());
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
  if (!kind) return std::nullopt;
  return guiObjects_.Read(*kind);
}

const GuiLimitReport* HostProbe::LimitThatBites(ResourceKind kind) {
  if (kind == ResourceKind::Gdi) return guiObjects_.LatestReport(GuiObjectKind::Gdi);
  if (kind == ResourceKind::User) return guiObjects_.LatestReport(GuiObjectKind::User);
  return nullptr;
}

std::uint32_t HostProbe::ReadTickCount() { return GetTickCount(); }

MEMORYSTATUSEX HostProbe::ReadMemoryStatus() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  readMemoryStatus_(&status);  // on failure every figure stays 0
  return status;
}

}  // namespace galemetr
