// The five watched resources and the one record of readings, figures, discovery results and sampler flags.
#pragma once

#include <cstdint>

namespace galemetr {

// The order is the order of the history series, the main window's rows and read-outs and the icon's tie-break.
enum class ResourceKind : int { Memory = 0, Gdi = 1, User = 2, Menu = 3, String = 4 };

inline constexpr int kResourceKindCount = 5;

inline constexpr ResourceKind kAllResourceKinds[kResourceKindCount] = {
    ResourceKind::Memory, ResourceKind::Gdi, ResourceKind::User, ResourceKind::Menu, ResourceKind::String};

struct Rgb {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
  friend constexpr bool operator==(Rgb, Rgb) = default;
};

// The colour of a resource's bar, its history line and its figure's patch in the icon.
constexpr Rgb ResourceColour(ResourceKind kind) {
  constexpr Rgb kColours[kResourceKindCount] = {
      {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {255, 0, 255}};
  return kColours[static_cast<int>(kind)];
}

// The part of the memory bar beyond physical memory.
inline constexpr Rgb kVirtualMemoryColour = {255, 127, 127};

// Flags are 16-bit integers where any non-zero value counts as set.
using Flag16 = std::uint16_t;
// A 16-bit global memory handle of the global heap.
using Handle16 = std::uint16_t;

// Every field is zero at program start. Memory sizes are 32-bit so that a modern host's figures fit; for the
// sizes a Windows 3.x CMOS can report, the results are those of 16-bit fields.
struct ResourceState {
  std::int32_t TotalMemoryKB = 0;
  std::int32_t FreeMemoryKB = 0;
  std::int32_t GdiFreeBytes = 0;
  std::int32_t UserFreeBytes = 0;
  std::int32_t MenuHeapRemaining = 0;
  std::int32_t StringHeapRemaining = 0;

  std::int16_t MemoryPercent = 0;
  std::int16_t PhysicalPercent = 0;
  std::int16_t GdiPercent = 0;
  std::int16_t UserPercent = 0;
  std::int16_t MenuPercent = 0;
  std::int16_t StringPercent = 0;

  std::uint32_t BaseMemoryKB = 0;
  std::uint32_t ExtendedMemoryKB = 0;
  std::int32_t SwapFileKB = 0;
  std::int32_t PhysicalMemoryKB = 0;

  Flag16 IsWin31 = 0;
  // Set with IsWin31 by the version test: the figures come from the machine the program runs on, not from a
  // described Windows 3.x machine (SystemProbe::IsModernHost).
  Flag16 IsModernHost = 0;
  Handle16 MenuHeapHandle = 0;
  Handle16 StringHeapHandle = 0;
  Flag16 HeapsFound = 0;
  // Whether the latest sample could measure the GDI and the USER heap (a host that cannot count GUI objects
  // cannot). A row not measured is treated as the menu and string rows are without their heaps: its free
  // bytes and percentage are 0 and it draws no bar; on the host its read-out shows dashes and its alarm never
  // stands. Set at every sample; RowIsMeasured is the one place that reads them.
  Flag16 GdiMeasured = 0;
  Flag16 UserMeasured = 0;
  // On a modern host: whether, at the latest sample, a process (or the session) would reach its GDI or USER
  // limit within kFullSoonSeconds at its growth. Each makes that row's alarm stand as its threshold does.
  Flag16 GdiFullSoon = 0;
  Flag16 UserFullSoon = 0;

  Flag16 AlarmActive = 0;
  std::uint16_t LogoFrame = 0;
  Flag16 ForceSample = 0;
  Flag16 DiscoveryPending = 0;
  std::uint32_t LastSampleTick = 0;
  std::uint32_t LastRaiseTick = 0;
  // Samples taken since the program started; the metrics file's counter, and how its writer knows a sample came.
  std::uint64_t SamplesTaken = 0;
};

// The program-wide instance.
extern ResourceState TheResourceState;

// The percentage of a resource as the state holds it.
std::int16_t& PercentOf(ResourceState& state, ResourceKind kind);
std::int16_t PercentOf(const ResourceState& state, ResourceKind kind);

// Whether a resource's row has a figure to show (a bar, a bell, a read-out): memory always; GDI and USER when
// the latest sample could measure them; the menu and string heaps on Windows 3.1 once both were found.
bool RowIsMeasured(ResourceKind kind, const ResourceState& state);

// The amount that remains of a resource, as its read-out shows it.
std::int32_t RemainingOf(const ResourceState& state, ResourceKind kind);

}  // namespace galemetr
