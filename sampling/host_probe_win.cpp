// The host's answers to the probe: version, memory from GlobalMemoryStatusEx, GUI object counts, no global heap.
#include "sampling/host_probe_win.h"

#include <psapi.h>

#include <algorithm>
#include <limits>

namespace galemetr {

namespace {

constexpr std::uint32_t WF_PMODE = 0x01;

// The host has no conventional memory of its own; a PC's was always 640 KB below the first megabyte.
constexpr std::uint32_t kBaseMemoryKB = 640;
constexpr std::uint64_t kFirstMegabyteKB = 1024;
constexpr std::uint16_t kPageSize = 4096;

// The GDI and USER handle tables hold 65536 entries.
constexpr DWORD kHandleTableEntries = 65536;

MEMORYSTATUSEX ReadMemoryStatus() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  GlobalMemoryStatusEx(&status);  // on failure every figure stays 0
  return status;
}

template <typename Narrow>
Narrow HeldAt(std::uint64_t value, Narrow largest) {
  return static_cast<Narrow>(std::min<std::uint64_t>(value, largest));
}

bool SameModuleName(std::string_view left, std::string_view right) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  return left.size() == right.size() &&
         std::equal(left.begin(), left.end(), right.begin(), [&](char a, char b) { return lower(a) == lower(b); });
}

struct GuiCount {
  DWORD objects;
  DWORD error;  // ERROR_SUCCESS when `objects` is a count; the call gives 0 on failure
};

GuiCount QueryGuiObjects(GuiObjectCounter counter, HANDLE process, DWORD flags) {
  SetLastError(ERROR_SUCCESS);
  const DWORD objects = counter(process, flags);
  return {objects, objects != 0 ? static_cast<DWORD>(ERROR_SUCCESS) : GetLastError()};
}

// Free entries of a handle table with `used` entries in use; the heap's 16-bit free count holds 65535 at most.
std::uint16_t FreeEntries(DWORD used) {
  if (used >= kHandleTableEntries) return 0;
  return HeldAt<std::uint16_t>(kHandleTableEntries - used, std::numeric_limits<std::uint16_t>::max());
}

}  // namespace

HostProbe::HostProbe(GuiObjectCounter countGuiObjects) : countGuiObjects_(countGuiObjects) {}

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
  std::optional<DWORD> used;
  if (module == kHostGdiModule) {
    used = CountGuiObjects(GR_GDIOBJECTS);
  } else if (module == kHostUserModule) {
    used = CountGuiObjects(GR_USEROBJECTS);
  }
  if (!used) return std::nullopt;
  return HeapSpaces{FreeEntries(*used), 0};
}

std::uint32_t HostProbe::ReadTickCount() { return GetTickCount(); }

std::optional<DWORD> HostProbe::CountGuiObjects(DWORD flags) {
  switch (source_) {
    case GuiCountSource::Undecided:
      return DecideSourceAndCount(flags);
    case GuiCountSource::Session: {
      const GuiCount count = QueryGuiObjects(countGuiObjects_, GR_GLOBAL, flags);
      if (count.error != ERROR_SUCCESS) return std::nullopt;
      return count.objects;
    }
    case GuiCountSource::SummedProcesses:
      return SumOverProcesses(flags);
    case GuiCountSource::Unavailable:
      return std::nullopt;
  }
  return std::nullopt;
}

// A 0 with no error is a real count; "not implemented" means the platform cannot count at all; any other
// error means it does not take the session's pseudo-handle, which older systems refuse.
std::optional<DWORD> HostProbe::DecideSourceAndCount(DWORD flags) {
  const GuiCount count = QueryGuiObjects(countGuiObjects_, GR_GLOBAL, flags);
  if (count.error == ERROR_SUCCESS) {
    source_ = GuiCountSource::Session;
    return count.objects;
  }
  if (count.error == ERROR_CALL_NOT_IMPLEMENTED) {
    source_ = GuiCountSource::Unavailable;
    return std::nullopt;
  }
  source_ = GuiCountSource::SummedProcesses;
  return SumOverProcesses(flags);
}

// Processes the program may not open are left out; with none counted there is no figure.
std::optional<DWORD> HostProbe::SumOverProcesses(DWORD flags) {
  DWORD bytes = 0;
  if (!EnumProcesses(processIds_.data(), static_cast<DWORD>(sizeof processIds_), &bytes)) return std::nullopt;
  const std::size_t processCount = bytes / sizeof(DWORD);
  DWORD total = 0;
  bool counted = false;
  for (std::size_t index = 0; index < processCount; ++index) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processIds_[index]);
    if (process == nullptr) continue;
    const GuiCount count = QueryGuiObjects(countGuiObjects_, process, flags);
    CloseHandle(process);
    if (count.error == ERROR_CALL_NOT_IMPLEMENTED) {
      source_ = GuiCountSource::Unavailable;
      return std::nullopt;
    }
    if (count.error != ERROR_SUCCESS) continue;
    total = HeldAt<DWORD>(std::uint64_t{total} + count.objects, std::numeric_limits<DWORD>::max());
    counted = true;
  }
  if (!counted) return std::nullopt;
  return total;
}

}  // namespace galemetr
