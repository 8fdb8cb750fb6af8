// Figures in words: decimal digits in groups of three, as the tooltips write them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace galemetr {

// Writes the value with its digits in groups of three (65536 as "65,536") into `out`, cut to `room` with its
// terminating 0 as snprintf cuts; returns what snprintf returns for the whole text.
int WriteGrouped(std::uint32_t value, char* out, std::size_t room);

}  // namespace galemetr
