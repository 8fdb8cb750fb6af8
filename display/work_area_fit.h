// Where a window stands so that the whole of it lies in its monitor's work area (the screen less the taskbar).
#pragma once

namespace galemetr {

struct ScreenRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  friend constexpr bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// The window moved the least that puts it inside the work area: left or up by what it runs past the right or
// bottom edge, right or down by what it starts before the left or top one. A window wider or taller than the
// area is cut to it, standing at its left or top edge. One inside already is returned as it is.
ScreenRect FitInside(const ScreenRect& window, const ScreenRect& workArea);

}  // namespace galemetr
