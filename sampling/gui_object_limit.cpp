// GDI and USER on a modern host: which of the two limits bites, the reading it gives, and its description.
#include "sampling/gui_object_limit.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "sampling/grouped_digits.h"
#include "sampling/resource_metrics.h"


namespace galemetr {

namespace {

// Weighs the session's objects against its table and the most loaded process's against its quota,
// and gives the reading of whichever leaves the smaller share free. TighterGuiLimit drives this:
// counts and effective quotas become Load values, LeavesLessFree compares them, and SpacesUnder
// turns the winner into heap figures. ShareUsedPercent goes through the same conversion, so its
// percentage agrees with the reading's. The functions share no state; the describing ones write
// into the caller's buffer.
std::uint32_t ObjectsOf(const ProcessGuiObjects& process, GuiObjectKind kind) {
  return kind == GuiObjectKind::Gdi ? process.GdiObjects : process.UserObjects;
}

struct Load {
  std::uint32_t objects;
  std::uint32_t limit;
  // Held at 0 because the unsigned subtraction would wrap: 10,050 objects under a limit of 10,000
  // would otherwise leave about 4.29 billion free.
  std::uint32_t Free() const { return objects >= limit ? 0 : limit - objects; }
};

// Whether `a` leaves a smaller share of its limit free than `b`: free(a) / limit(a) < free(b) / limit(b).
bool LeavesLessFree(Load a, Load b) {
  // Multiplying crosswise avoids the rounding of a division, and two 32-bit factors always fit in
  // 64 bits. A process at 9,500 of 10,000 against a session at 60,000 of 65,536 compares 500 *
  // 65,536 = 32,768,000 with 5,536 * 10,000 = 55,360,000, so the process is tighter.
  return std::uint64_t{a.Free()} * b.limit < std::uint64_t{b.Free()} * a.limit;
}

std::uint32_t HeldSum(std::uint32_t sum, std::uint32_t more) {
  // The sum stays at the 32-bit maximum instead of wrapping round to a small count.
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(std::uint64_t{sum} + more, std::numeric_limits<std::uint32_t>::max()));
}

// Every process has the same quota, so the one nearest it holds the most objects (the first of equals).
const ProcessGuiObjects* MostLoaded(std::span<const ProcessGuiObjects> processes, GuiObjectKind kind) {
  const ProcessGuiObjects* most = nullptr;
  for (const ProcessGuiObjects& process : processes) {
    if (process.Counted && (!most || ObjectsOf(process, kind) > ObjectsOf(*most, kind))) most = &process;
  }
  return most;
}

std::optional<std::uint32_t> SummedObjects(std::span<const ProcessGuiObjects> processes, GuiObjectKind kind) {
  std::optional<std::uint32_t> sum;
  for (const ProcessGuiObjects& process : processes) {
    // The sum gets a value only at the first counted process, which keeps "none counted" distinct
    // from a sum of 0.
    if (process.Counted) sum = HeldSum(sum.value_or(0), ObjectsOf(process, kind));
  }
  return sum;
}

// The heap's free count is 16-bit and its size 0 stands for 65536.
HeapSpaces SpacesUnder(Load load) {
  // An empty table has 65,536 free, which cut to 16 bits would be 0 and read as full; the cap
  // makes it 65,535.
  return {static_cast<std::uint16_t>(std::min<std::uint32_t>(load.Free(), 65535)),
          static_cast<std::uint16_t>(load.limit == kSessionObjectLimit ? 0 : load.limit)};
}

}  // namespace

std::uint32_t EffectiveQuota(GuiObjectKind kind, std::optional<std::uint32_t> registryQuota) {
  if (!registryQuota) return kDefaultProcessObjectQuota;
  // A registry figure of 0 is still a figure: it gives 256 for GDI or 200 for USER, not the
  // default.
  return kind == GuiObjectKind::Gdi ? std::clamp(*registryQuota, kLeastGdiQuota, kMostGdiQuota)
                                    : std::clamp(*registryQuota, kLeastUserQuota, kMostUserQuota);
}

void DescribeHeldQuota(GuiObjectKind kind, std::optional<std::uint32_t> registryQuota, std::span<char> text) {
  if (text.empty()) return;
  // Ended before the early return below, so that a quota needing no explanation leaves an empty
  // string.
  text[0] = '\0';
  const std::uint32_t quota = EffectiveQuota(kind, registryQuota);
  if (!registryQuota || *registryQuota == quota) return;
  // The largest 32-bit figure, 4,294,967,295, takes 13 characters with its separators, and one
  // more for the ending 0.
  char held[16];
  char registry[16];
  WriteGrouped(quota, held, sizeof held);
  WriteGrouped(*registryQuota, registry, sizeof registry);
  std::snprintf(text.data(), text.size(), "%s quota %s (registry %s)", GuiObjectKindName(kind), held, registry);
}

std::optional<std::uint32_t> SessionOrSummedObjects(GuiObjectKind kind, std::optional<std::uint32_t> sessionObjects,
                                                    std::span<const ProcessGuiObjects> processes) {
  return sessionObjects ? sessionObjects : SummedObjects(processes, kind);
}

std::optional<GuiLimitReading> TighterGuiLimit(GuiObjectKind kind, std::optional<std::uint32_t> sessionObjects,
                                               std::span<const ProcessGuiObjects> processes,
                                               std::optional<std::uint32_t> registryQuota) {
  sessionObjects = SessionOrSummedObjects(kind, sessionObjects, processes);
  if (!sessionObjects) return std::nullopt;
  const Load session{*sessionObjects, kSessionObjectLimit};
  // The report starts out as the session's and stays so unless a process leaves strictly less
  // free.
  GuiLimitReading reading{SpacesUnder(session), {}};
  reading.Report.Objects = session.objects;
  reading.Report.Limit = session.limit;

  const ProcessGuiObjects* most = MostLoaded(processes, kind);
  if (!most) return reading;
  const Load process{ObjectsOf(*most, kind), EffectiveQuota(kind, registryQuota)};
  if (!LeavesLessFree(process, session)) return reading;
  reading.Spaces = SpacesUnder(process);
  // Only the id is set here; the image name stays empty for the caller to fill in.
  reading.Report.IsSession = false;
  reading.Report.ProcessId = most->ProcessId;
  reading.Report.Objects = process.objects;
  reading.Report.Limit = process.limit;
  return reading;
}

std::int16_t ShareUsedPercent(const GuiObjectOutlook& outlook) {
  // Must come before the conversion, where a size of 0 means 65,536 and not "no limit".
  if (outlook.Limit == 0) return 0;
  // A limit above the heap's 65,536 does not occur (quotas are held at the session's table).
  const HeapSpaces spaces = SpacesUnder(Load{outlook.Objects, std::min(outlook.Limit, kSessionObjectLimit)});
  return ComputeHeapPercent(spaces.FreeBytes, spaces.Size);
}

const char* ProcessName(const std::array<char, kImageNameSize>& imageName, std::uint32_t processId,
                        std::span<char> room) {
  // The result points into `imageName` or `room`, so it is valid only as long as they are. With no
  // room, an unnamed process gives the empty name.
  if (imageName[0] != '\0' || room.empty()) return imageName.data();
  std::snprintf(room.data(), room.size(), "Process %u", static_cast<unsigned>(processId));
  return room.data();
}

void DescribeGuiLimit(const GuiLimitReport& report, GuiObjectKind kind, std::span<char> text) {
  if (text.empty()) return;
  // Holds "Process 4294967295" with its ending 0, and has to outlive the call below because `who`
  // may point into it.
  char unnamed[24];
  const char* who = report.IsSession ? "Session" : ProcessName(report.ImageName, report.ProcessId, unnamed);
  DescribeOutlook(who, report, kind, text);
}

}  // namespace galemetr
