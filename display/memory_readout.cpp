// The figure and unit the memory read-out shows.
#include "display/memory_readout.h"

#include <cstdio>

#include "sampling/grouped_digits.h"

namespace galemetr {

// A negative amount stays in KB, as does 99,999; 100,000 KB becomes 97 MB. The largest 32-bit
// amount comes to 2,047 GB, so the last step needs no limit check.
MemoryReadout MemoryReadoutFor(std::int32_t freeMemoryKB, bool isModernHost) {
  if (!isModernHost || freeMemoryKB <= kReadoutMaximum) return {freeMemoryKB, MemoryUnit::KB};
  const std::int32_t megabytes = freeMemoryKB / 1024;
  if (megabytes <= kReadoutMaximum) return {megabytes, MemoryUnit::MB};
  return {megabytes / 1024, MemoryUnit::GB};
}

std::wstring_view UnitMark(MemoryUnit unit) {
  switch (unit) {
    case MemoryUnit::MB:
      return L"MB";
    case MemoryUnit::GB:
      return L"GB";
    // KB shares the empty mark with values outside the enum; DrawUnitMark draws nothing for it.
    case MemoryUnit::KB:
      break;
  }
  return L"";
}

void DescribeMemoryFigures(std::int32_t freeMemoryKB, std::int16_t globalMemoryAlarm, std::span<char> text) {
  if (text.empty()) return;
  const MemoryReadout shown = MemoryReadoutFor(freeMemoryKB, true);
  char figure[16];
  // A negative figure is raised to 0 first, since the unsigned cast would turn it into billions.
  WriteGrouped(static_cast<std::uint32_t>(shown.figure < 0 ? 0 : shown.figure), figure, sizeof figure);
  const char* unit = shown.unit == MemoryUnit::GB ? "GB" : shown.unit == MemoryUnit::MB ? "MB" : "KB";
  if (globalMemoryAlarm <= 0) {
    std::snprintf(text.data(), text.size(), "%s %s free; alarm off", figure, unit);
    return;
  }
  char alarm[16];
  WriteGrouped(static_cast<std::uint32_t>(globalMemoryAlarm), alarm, sizeof alarm);
  std::snprintf(text.data(), text.size(), "%s %s free; alarm below %s MB", figure, unit, alarm);
}

void DescribeMemoryRow(std::int32_t freeMemoryKB, std::int16_t globalMemoryAlarm, std::span<char> text) {
  if (text.empty()) return;
  const int named = std::snprintf(text.data(), text.size(), "Memory: ");
  // snprintf returns the uncut length, 8 here, so a buffer of 8 or fewer holds only the cut name
  // and subspan is not reached.
  if (named < 0 || static_cast<std::size_t>(named) >= text.size()) return;
  // The figures start on the name's terminating 0 and overwrite it.
  DescribeMemoryFigures(freeMemoryKB, globalMemoryAlarm, text.subspan(static_cast<std::size_t>(named)));
}

}  // namespace galemetr
