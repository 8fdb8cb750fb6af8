// The interface every system figure is read through, and the records its heap and memory operations fill.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "sampling/resource_state.h"

namespace galemetr {

struct GuiLimitReport;
class GuiObjectHistory;
class GuiObjectReadings;

// A machine of today's memory status as its probe reads it, to the byte.
struct HostMemoryTotals {
  std::uint64_t PhysicalBytes = 0;
  std::uint64_t CommitLimitBytes = 0;
};

// The mode flag of 386 enhanced mode in the word ReadWinFlags gives.
inline constexpr std::uint32_t WF_ENHANCED = 0x20;

// The program's own versions of the tool-help records: the caller sets dwSize before each call, and only
// the fields named here are ever read.
struct GLOBALINFO {
  std::uint32_t dwSize = 0;
  std::uint16_t wcItems = 0;  // entries in the global heap list
};
inline constexpr std::uint32_t kGlobalInfoSize = 10;

// Laid out as the whole 36-byte record, so that a copy of it is a copy of everything the walk was given.
struct GLOBALENTRY {
  std::uint32_t dwSize = 0;
  std::uint32_t dwBlockSize = 0;
  Handle16 hBlock = 0;
  Flag16 wHeapPresent = 0;  // the block holds a local heap
  Handle16 hOwner = 0;      // module handle of the block's owner
  std::uint16_t wType = 0;
  std::array<std::uint8_t, 20> reserved{};  // the platform's walk position and fields the program never reads
};
inline constexpr std::uint32_t kGlobalEntrySize = 36;
static_assert(sizeof(GLOBALENTRY) == kGlobalEntrySize);

struct MEMMANINFO {
  std::uint32_t dwSize = 0;
  std::uint32_t dwSwapFilePages = 0;
  std::uint16_t wPageSize = 0;  // bytes per page
};
inline constexpr std::uint32_t kMemManInfoSize = 42;

struct SYSHEAPINFO {
  std::uint32_t dwSize = 0;
  Handle16 hUserSegment = 0;  // USER's default data segment: that block's handle plus 1
};
inline constexpr std::uint32_t kSysHeapInfoSize = 12;

// CMOS registers 0 to 63 of the real-time clock.
using CmosBytes = std::array<std::uint8_t, 64>;

// Memory sizes a host reports itself where its CMOS cannot be read.
struct PlatformMemorySizes {
  std::uint32_t BaseKB = 0;
  std::uint32_t ExtendedKB = 0;
  friend constexpr bool operator==(const PlatformMemorySizes&, const PlatformMemorySizes&) = default;
};

// A module's local heap: free bytes and size, a size of 0 standing for 65536.
struct HeapSpaces {
  std::uint16_t FreeBytes = 0;
  std::uint16_t Size = 0;
  friend constexpr bool operator==(const HeapSpaces&, const HeapSpaces&) = default;
};

class SystemProbe {
 public:
  virtual ~SystemProbe() = default;

  // Low byte the major version, high byte the minor version.
  virtual std::uint16_t ReadVersion() = 0;
  // Nothing where the host does not let the program reach the clock's ports.
  virtual std::optional<CmosBytes> ReadCmos() = 0;
  // Asked only when ReadCmos gives nothing.
  virtual PlatformMemorySizes ReadPlatformMemorySizes() = 0;
  virtual std::uint32_t ReadWinFlags() = 0;
  virtual void ReadMemManInfo(MEMMANINFO& info) = 0;
  virtual void ReadSystemHeapInfo(SYSHEAPINFO& info) = 0;
  virtual Handle16 FindModule(std::string_view name) = 0;
  virtual void ReadGlobalInfo(GLOBALINFO& info) = 0;
  // The walk of the global heap list: the head, then the entry after the one the record describes.
  virtual bool FirstGlobalBlock(GLOBALENTRY& entry) = 0;
  virtual bool NextGlobalBlock(GLOBALENTRY& entry) = 0;
  // The block's bytes from its first byte while it is locked, or nothing when the lock fails.
  virtual std::optional<std::span<const std::uint8_t>> LockBlock(Handle16 block) = 0;
  // Called once for every LockBlock, a failed one included.
  virtual void UnlockBlock(Handle16 block) = 0;
  // Free global memory in bytes; 64 bits so that a modern host's figure fits.
  virtual std::uint64_t ReadFreeSpace() = 0;
  // Nothing where the host cannot measure the module's heap.
  virtual std::optional<HeapSpaces> ReadHeapSpaces(Handle16 module) = 0;
  // Fills the entry of that block; on failure the entry keeps what it held.
  virtual void ReadBlockEntry(Handle16 block, GLOBALENTRY& entry) = 0;
  // Milliseconds since the platform started.
  virtual std::uint32_t ReadTickCount() = 0;
  // How far the tick count moves at once: 1 ms on the host; on a described Windows 3.x machine with a running
  // clock, the 55 ms of those machines' 18.2 Hz timer.
  virtual std::uint32_t TickStepMs() { return 1; }
  // True for the machine the program runs on (Windows 10/11, Wine), false for a described Windows 3.x
  // machine. A modern host gets the host behaviour: topmost floating on every version, the memory read-out in
  // units that fit five digits, GDI and USER against the limit that bites.
  virtual bool IsModernHost() { return false; }
  // For Gdi and User on a modern host: the limit the latest reading was taken against (the session's table or
  // the process nearest its quota), valid until the next reading; nothing when that row was not measured.
  virtual const GuiLimitReport* LimitThatBites(ResourceKind) { return nullptr; }
  // On a modern host: each tracked process's and the session's recent counts and forecasts as of the latest GDI
  // or USER reading (empty where the platform cannot count GUI objects); null before the first such reading of
  // a described machine of today, and on a described Windows 3.x machine.
  virtual const GuiObjectHistory* GuiObjectOutlooks() { return nullptr; }
  // The time a pass over the GUI objects is taken at, which growth is measured on: the tick count, except on a
  // recorded machine, whose file gives each sample's own (so a replay's forecasts are the recording's).
  virtual std::uint32_t ReadSampleTick() { return ReadTickCount(); }
  // On a modern host: its memory status to the byte; nothing on a described Windows 3.x machine.
  virtual std::optional<HostMemoryTotals> ReadHostMemoryTotals() { return std::nullopt; }
  // On a modern host: the GDI and USER counting with its latest pass, what a recording writes down; null on a
  // described Windows 3.x machine and before the first reading of a described machine of today.
  virtual const GuiObjectReadings* GuiObjectCounting() { return nullptr; }
};

}  // namespace galemetr
