// Which face the windows write their texts in: the layout places every text in cells of 8 x 16 pixels (at a
// window's whole scale factor, cells that many times larger), so a face is kept only when each of the layout's
// texts measures within its cells. Free of Win32.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace galemetr {

inline constexpr int kLayoutCellWidth = 8;
inline constexpr int kLayoutCellHeight = 16;

// A face as the windows ask the platform for it. An outline face is asked for where the text is drawn larger than
// the layout's pixels: a bitmap face stretched to that size comes out as doubled pixels, not as sharp text.
struct FontRequest {
  int height;
  int width;
  std::uint8_t pitchAndFamily;
  std::wstring_view face;
  bool outlineOnly;
  friend constexpr bool operator==(const FontRequest&, const FontRequest&) = default;
};

// The faces tried in order, at the window's scale factor. At 1 (96 DPI) the first is the one the program asks for
// (the system font, 10 high, 8 wide, modern family, fixed pitch); where the system gives a wider face for it,
// fixed 8-pixel faces follow. Above 1 fixed outline faces are asked by name, in an order of the program's own
// (DejaVu Sans Mono, Liberation Mono, Courier New), as outlines of the cell the 96-DPI faces come out in (8 x 15:
// a bitmap face keeps its own height whatever is asked, an outline face takes the height asked), that many
// times wider and higher.
std::vector<FontRequest> DisplayFontRequests(int factor = 1);

// The size of a text in a face, in pixels.
struct TextSize {
  int width;
  int height;
};
using TextMeasure = std::function<TextSize(std::wstring_view)>;

// Every text of the main and history windows (headings, row labels, scales, unit marks, the history's texts and
// legends) lies within its cells: no wider than 8 pixels a character, no higher than 16, each times the factor.
bool FitsLayoutCells(const TextMeasure& sizeOf, int factor = 1);

// What the platform gives for a request: the name of the face it really gave, whether that is an outline face,
// and how it measures texts.
struct OfferedFace {
  std::wstring face;
  bool outline;
  TextMeasure measure;
};
using FaceOffer = std::function<OfferedFace(const FontRequest&)>;

// The first request the platform answers with the face of that very name (a substitute it gives for a face it
// lacks, as fontconfig's aliases do under Wine, is not taken: it differs from one machine to the next), as an
// outline where one is asked, whose texts fit the cells at the factor; nothing when none does.
std::optional<std::size_t> ChooseFontRequest(std::span<const FontRequest> requests, int factor,
                                             const FaceOffer& offer);

}  // namespace galemetr
