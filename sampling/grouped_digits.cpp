// Figures in words: decimal digits in groups of three.
#include "sampling/grouped_digits.h"

#include <cstdio>

namespace galemetr {

int WriteGrouped(std::uint32_t value, char* out, std::size_t room) {
  if (value < 1000) return std::snprintf(out, room, "%u", static_cast<unsigned>(value));
  const int head = WriteGrouped(value / 1000, out, room);
  if (head < 0 || static_cast<std::size_t>(head) >= room) return head;
  const int tail = std::snprintf(out + head, room - head, ",%03u", static_cast<unsigned>(value % 1000));
  return tail < 0 ? tail : head + tail;
}

}  // namespace galemetr
