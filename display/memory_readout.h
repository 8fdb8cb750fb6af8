// The figure and unit the memory read-out shows: five LED digits hold 99,999, so a host-sized amount moves to MB
// and then GB rather than being cut to its low digits.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace galemetr {

enum class MemoryUnit { KB, MB, GB };

struct MemoryReadout {
  std::int32_t figure;
  MemoryUnit unit;
  friend constexpr bool operator==(MemoryReadout, MemoryReadout) = default;
};

// The largest figure the read-out's five digits show whole.
inline constexpr std::int32_t kReadoutMaximum = 99999;

// On the machine the program runs on: KB up to 99,999, then MB up to 99,999, then GB, each rounded down (1 MB =
// 1024 KB). On a described Windows 3.x machine the amount in KB as it is: its counter shows the low digits.
MemoryReadout MemoryReadoutFor(std::int32_t freeMemoryKB, bool isModernHost);

// The mark the row shows beside the figure: none for KB, which the row always meant.
std::wstring_view UnitMark(MemoryUnit unit);

// The memory row's tooltip on the machine the program runs on, naming the alarm's unit there (MB):
// "Memory: 17,975 MB free; alarm below 300 MB", the free figure in the read-out's unit; "alarm off" for a
// threshold of 0 or less, which never stands. Cut to fit `text` and always ended with 0.
void DescribeMemoryRow(std::int32_t freeMemoryKB, std::int16_t globalMemoryAlarm, std::span<char> text);
// The same words without the leading "Memory: ", for a reader that has the row's name already.
void DescribeMemoryFigures(std::int32_t freeMemoryKB, std::int16_t globalMemoryAlarm, std::span<char> text);

}  // namespace galemetr
