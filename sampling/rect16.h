// A rectangle of client pixels, right and bottom exclusive, as the figures' repaint areas use it.
#pragma once

#include <cstdint>

namespace galemetr {

struct Rect16 {
  std::int16_t left;
  std::int16_t top;
  std::int16_t right;
  std::int16_t bottom;
  friend constexpr bool operator==(const Rect16&, const Rect16&) = default;
};

}  // namespace galemetr
