// The whole factor a window's pixel art is drawn at on a screen of a given DPI, and the layout's points and
// rectangles at that factor. Free of Win32.
#pragma once

#include <cstdint>

#include "sampling/rect16.h"

namespace galemetr {

// The DPI the layout's pixels are drawn for.
inline constexpr int kLayoutDpi = 96;

// The DPI over 96, rounded half up, and never below 1: every pixel of the layout becomes a whole square of
// pixels, so the pixel art stays as sharp as it was drawn (120 DPI keeps 1, 144 and 192 take 2, 288 takes 3).
constexpr int ScaleForDpi(int dpi) {
  const int factor = (dpi + kLayoutDpi / 2) / kLayoutDpi;
  return factor < 1 ? 1 : factor;
}

// A rectangle of the layout at the factor.
constexpr Rect16 ScaledRect(const Rect16& area, int factor) {
  return {static_cast<std::int16_t>(area.left * factor), static_cast<std::int16_t>(area.top * factor),
          static_cast<std::int16_t>(area.right * factor), static_cast<std::int16_t>(area.bottom * factor)};
}

// The factor an icon of a size shows a face drawn for a smaller size at: as many whole times as the face fits, at
// least once (a 64-pixel icon shows the 32-pixel face doubled, a 48-pixel one the face once, centred).
constexpr int IconFaceFactor(int iconSize, int faceSize) {
  const int factor = faceSize > 0 ? iconSize / faceSize : 1;
  return factor < 1 ? 1 : factor;
}

}  // namespace galemetr
