// The few drawing steps every paint of the program is made of: its relief colours, a resource colour as the
// platform takes it, a line drawn as MoveTo and LineTo draw it, and a text at a point.
#pragma once

#include <windows.h>

#include <string_view>

#include "display/face_colours.h"
#include "sampling/resource_state.h"

namespace galemetr {

// Frames in relief: white and grey lines, light grey where the two meet; in high contrast all in the window-text
// colour (display/face_colours.h). Texts in black, or that colour.
inline COLORREF ReliefWhite() { return CurrentFaceColours().reliefLight; }
inline COLORREF ReliefGrey() { return CurrentFaceColours().reliefDark; }
inline COLORREF ReliefLightGrey() { return CurrentFaceColours().reliefMeet; }
inline COLORREF FaceTextColour() { return CurrentFaceColours().text; }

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
