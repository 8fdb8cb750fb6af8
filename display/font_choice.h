// Which face the windows write their texts in: the layout places every text in cells of 8 x 16 pixels, so a
// face is kept only when each of the layout's texts measures within its cells. Free of Win32.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace galemetr {

inline constexpr int kLayoutCellWidth = 8;
inline constexpr int kLayoutCellHeight = 16;

// A face as the windows ask the platform for it.
struct FontRequest {
  int height;
  int width;
  std::uint8_t pitchAndFamily;
  std::wstring_view face;
};

// The faces tried in order. The first is the one the program asks for (the system font, 10 high, 8 wide, modern
// family, fixed pitch); where the system gives a wider face for it, fixed 8-pixel faces follow.
std::span<const FontRequest> DisplayFontRequests();

// The size of a text in a face, in pixels.
struct TextSize {
  int width;
  int height;
};
using TextMeasure = std::function<TextSize(std::wstring_view)>;

// Every text of the main and history windows (headings, row labels, scales, unit marks, the history's texts and
// legends) lies within its cells: no wider than 8 pixels a character, no higher than 16.
bool FitsLayoutCells(const TextMeasure& sizeOf);

}  // namespace galemetr
