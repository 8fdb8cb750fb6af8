// The SystemProbe of a Win32 host: the nearest Win32 figure for each operation, and no global heap.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "sampling/system_probe.h"

namespace galemetr {

// The handles FindModule gives for the two modules whose heaps are read; any other name gives 0.
inline constexpr Handle16 kHostGdiModule = 0x0001;
inline constexpr Handle16 kHostUserModule = 0x0002;

// The platform's count of GUI objects (GetGuiResources); a test hands in its own.
using GuiObjectCounter = DWORD(WINAPI*)(HANDLE process, DWORD flags);

// GDI and USER are counted as objects in use in the session against the 65536-entry handle tables. Where the
// platform cannot count them (the call is not implemented, as under Wine) the two heaps are not measured.
// Each reading is one platform query (the fallback over single processes aside) and allocates nothing.
class HostProbe final : public SystemProbe {
 public:
  explicit HostProbe(GuiObjectCounter countGuiObjects = &::GetGuiResources);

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

 private:
  // Where the counts come from, decided at the first count: the whole session at once where the platform
  // offers it, else the sum over the processes the program may open.
  enum class GuiCountSource { Undecided, Session, SummedProcesses, Unavailable };

  std::optional<DWORD> CountGuiObjects(DWORD flags);
  std::optional<DWORD> DecideSourceAndCount(DWORD flags);
  std::optional<DWORD> SumOverProcesses(DWORD flags);

  GuiObjectCounter countGuiObjects_;
  GuiCountSource source_ = GuiCountSource::Undecided;
  // Room for the fallback's process list, so that a sample allocates nothing; a session with more processes
  // is counted over the first 4096.
  std::array<DWORD, 4096> processIds_{};
};

}  // namespace galemetr
