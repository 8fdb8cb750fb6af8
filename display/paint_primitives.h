// The few drawing steps every paint of the program is made of: its relief colours, a resource colour as the
// platform takes it, a line drawn as MoveTo and LineTo draw it, and a text at a point.
#pragma once

#include <windows.h>

#include <string_view>

#include "sampling/resource_state.h"

namespace galemetr {

// Frames in relief: white and grey lines, light grey where the two meet.
inline constexpr COLORREF kReliefWhite = RGB(255, 255, 255);
inline constexpr COLORREF kReliefGrey = RGB(128, 128, 128);
inline constexpr COLORREF kReliefLightGrey = RGB(192, 192, 192);

constexpr COLORREF ToColorref(Rgb colour) { return RGB(colour.red, colour.green, colour.blue); }

// A line from its first point up to, but not including, its last.
inline void Line(HDC dc, int fromX, int fromY, int toX, int toY) {
  MoveToEx(dc, fromX, fromY, nullptr);
  LineTo(dc, toX, toY);
}

inline void Text(HDC dc, int x, int y, std::wstring_view text) {
  TextOutW(dc, x, y, text.data(), static_cast<int>(text.size()));
}

}  // namespace galemetr
