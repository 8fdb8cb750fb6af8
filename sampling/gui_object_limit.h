// GDI and USER on a modern host: which of the two limits bites (the session's table or one process's quota),
// the reading that limit gives, and the words that name it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "sampling/gui_object_forecast.h"
#include "sampling/system_probe.h"

namespace galemetr {

// The session's GDI and USER handle tables hold 65536 entries each.
inline constexpr std::uint32_t kSessionObjectLimit = 65536;
// What a process may hold of each where the registry names no quota.
inline constexpr std::uint32_t kDefaultProcessObjectQuota = 10000;
// The ranges Windows takes the registry's quotas in; a value outside is taken at the nearest end.
inline constexpr std::uint32_t kLeastGdiQuota = 256;
inline constexpr std::uint32_t kMostGdiQuota = 65536;
inline constexpr std::uint32_t kLeastUserQuota = 200;
inline constexpr std::uint32_t kMostUserQuota = 18000;

// One process's objects, as one pass over the processes counted them.
struct ProcessGuiObjects {
  std::uint32_t ProcessId = 0;
  std::uint32_t GdiObjects = 0;
  std::uint32_t UserObjects = 0;
  // False for a process the program may not open or whose objects the platform would not count.
  bool Counted = false;
  // When the process started, in the source's own unit: the same id with another start is another process.
  std::uint64_t Started = 0;
};

struct GuiObjectCounts {
  std::uint32_t Gdi = 0;
  std::uint32_t User = 0;
};

// Each process's quota of each kind as the registry holds it (any 32-bit value); nothing where it names none.
struct GuiObjectQuotas {
  std::optional<std::uint32_t> Gdi;
  std::optional<std::uint32_t> User;
  std::optional<std::uint32_t> Of(GuiObjectKind kind) const { return kind == GuiObjectKind::Gdi ? Gdi : User; }
  friend bool operator==(const GuiObjectQuotas&, const GuiObjectQuotas&) = default;
};

// Room for a process's image name in UTF-8 with its terminating 0; a longer one is cut short.
inline constexpr std::size_t kImageNameSize = 64;

// The limit that bites for one kind, what the tooltip of its row names: its count, its limit and, once its
// history gives one, its forecast.
struct GuiLimitReport : GuiObjectOutlook {
  bool IsSession = true;
  std::uint32_t ProcessId = 0;  // the process nearest its quota, when a process is the limit
  std::array<char, kImageNameSize> ImageName{};
};

struct GuiLimitReading {
  HeapSpaces Spaces;
  GuiLimitReport Report;
};

// The quota that holds, as Windows takes it: 10,000 where the registry names none, else the registry's figure
// held within its kind's range (GDI 256 to 65,536, USER 200 to 18,000).
std::uint32_t EffectiveQuota(GuiObjectKind kind, std::optional<std::uint32_t> registryQuota);

// "USER quota 18,000 (registry 30,000)" where the registry's figure lies outside its kind's range, so that the
// user sees why the program's quota is not the registry's; empty otherwise. Ended with 0, cut to fit.
void DescribeHeldQuota(GuiObjectKind kind, std::optional<std::uint32_t> registryQuota, std::span<char> text);

// The session's objects of one kind: its own count when there is one, else the counted processes' sum;
// nothing when neither was counted.
std::optional<std::uint32_t> SessionOrSummedObjects(GuiObjectKind kind, std::optional<std::uint32_t> sessionObjects,
                                                    std::span<const ProcessGuiObjects> processes);

// Of the session's objects against its table and the most loaded counted process against its quota, the one
// that leaves the smaller share free (the session on a tie). The reading gives the objects that remain under
// that limit and the limit as the heap size (65536 as 0), so the percentage is the share used. Without a
// session count the counted processes' sum stands for it; with neither nothing is measured.
std::optional<GuiLimitReading> TighterGuiLimit(GuiObjectKind kind, std::optional<std::uint32_t> sessionObjects,
                                               std::span<const ProcessGuiObjects> processes,
                                               std::optional<std::uint32_t> registryQuota);

// The share of its limit an outlook holds, in whole percent, by the bars' rule: 100 less the whole percent free
// (so rounded up: 70.0 % reads 70, 70.4 % and 70.5 % read 71), 100 at or above the limit, 0 without a limit.
// Every view of a share (the bars, the tray, the metrics, the processes' window) reads the same figure.
std::int16_t ShareUsedPercent(const GuiObjectOutlook& outlook);

// The image name, or "Process 1234" where it could not be read (written into `room`), so that an unnamed
// process still says which it is.
const char* ProcessName(const std::array<char, kImageNameSize>& imageName, std::uint32_t processId,
                        std::span<char> room);

// "explorer.exe: 1,234 of 10,000 GDI objects" or "Session: 12,345 of 65,536 USER objects", with the forecast
// when there is one (DescribeOutlook), cut to fit `text` and always ended with 0.
void DescribeGuiLimit(const GuiLimitReport& report, GuiObjectKind kind, std::span<char> text);

}  // namespace galemetr
