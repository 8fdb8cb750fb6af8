// The SystemProbe of a Win32 host: the nearest Win32 figure for each operation, and no global heap.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "sampling/gui_object_readings.h"
#include "sampling/gui_object_source.h"
#include "sampling/system_probe.h"

namespace galemetr {

// The handles FindModule gives for the two modules whose heaps are read; any other name gives 0.
inline constexpr Handle16 kHostGdiModule = 0x0001;
inline constexpr Handle16 kHostUserModule = 0x0002;

// The memory status the probe reads (GlobalMemoryStatusEx); a test hands in its own figures.
using MemoryStatusReader = BOOL(WINAPI*)(LPMEMORYSTATUSEX status);

// GDI and USER are each read against the tighter of two limits: the session's objects against the
// 65536-entry table, and the most loaded process's objects against its quota. Where the platform cannot count
// GUI objects (the call is not implemented, as under Wine) the two heaps are not measured. One pass over the
// processes serves a GDI and a USER reading, and a sample allocates nothing.
class HostProbe final : public SystemProbe {
 public:
  // The running session's GUI objects and memory status.
  HostProbe();
  // Counts and memory figures from elsewhere; `guiObjects` must outlive the probe.
  explicit HostProbe(GuiObjectSource& guiObjects, MemoryStatusReader readMemoryStatus = &::GlobalMemoryStatusEx);

  std::uint16_t ReadVersion() override;
  std::optional<CmosBytes> ReadCmos() override;
  PlatformMemorySizes ReadPlatformMemorySizes() override;
  std::uint32_t ReadWinFlags() override;
  void ReadMemManInfo(MEMMANINFO& info) override;
  void ReadSystemHeapInfo(SYSHEAPINFO& info) override;
  Handle16 FindModule(std::string_view name) override;
  void ReadGlobalInfo(GLOBALINFO& info) override;
  bool FirstGlobalBlock(GLOBALENTRY& entry) override;
  bool NextGlobalBlock(GLOBALENTRY& entry) override;
  std::optional<std::span<const std::uint8_t>> LockBlock(Handle16 block) override;
  void UnlockBlock(Handle16 block) override;
  std::uint64_t ReadFreeSpace() override;
  std::optional<HeapSpaces> ReadHeapSpaces(Handle16 module) override;
  void ReadBlockEntry(Handle16 block, GLOBALENTRY& entry) override;
  std::uint32_t ReadTickCount() override;
  bool IsModernHost() override { return true; }
  const GuiLimitReport* LimitThatBites(ResourceKind kind) override;
  const GuiObjectHistory* GuiObjectOutlooks() override;
  std::optional<HostMemoryTotals> ReadHostMemoryTotals() override;
  const GuiObjectReadings* GuiObjectCounting() override { return &guiObjects_; }

 private:
  explicit HostProbe(std::unique_ptr<GuiObjectSource> ownGuiObjects);
  MEMORYSTATUSEX ReadMemoryStatus();

  std::unique_ptr<GuiObjectSource> ownGuiObjects_;
  GuiObjectReadings guiObjects_;
  MemoryStatusReader readMemoryStatus_;
};

}  // namespace galemetr
