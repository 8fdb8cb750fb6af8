// A 32-bit top-down DIB section selected into a memory DC, for painting into and reading the pixels back.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>
#include <vector>

#include "sampling/resource_state.h"

namespace galemetr::test {

// The colours the pictures are checked against, written out here rather than taken from the program.
inline constexpr COLORREF kBlack = RGB(0, 0, 0);
inline constexpr COLORREF kWhite = RGB(255, 255, 255);
inline constexpr COLORREF kGrey = RGB(128, 128, 128);
inline constexpr COLORREF kLightGrey = RGB(192, 192, 192);
inline constexpr COLORREF kRed = RGB(255, 0, 0);
inline constexpr COLORREF kDarkRed = RGB(128, 0, 0);
inline constexpr COLORREF kLightRed = RGB(255, 127, 127);
inline constexpr COLORREF kGreen = RGB(0, 255, 0);
inline constexpr COLORREF kBlue = RGB(0, 0, 255);
inline constexpr COLORREF kYellow = RGB(255, 255, 0);
inline constexpr COLORREF kMagenta = RGB(255, 0, 255);

// A resource's colour as the platform takes it.
constexpr COLORREF Colour(ResourceKind kind) {
  const Rgb rgb = ResourceColour(kind);
  return RGB(rgb.red, rgb.green, rgb.blue);
}

// RRGGBB, for failure messages that say which colour was found.
std::string Hex(COLORREF colour);

// A bitmap's pixels read back as 32-bit 0x00RRGGBB, top row first; empty when they cannot be read.
std::vector<std::uint32_t> BitmapBits(HBITMAP bitmap);
// The same for an icon's colour picture.
std::vector<std::uint32_t> IconColourBits(HICON icon);

class PixelCanvas {
 public:
  // Filled with `fill` (black unless given), as a background erase would leave it.
  PixelCanvas(int width, int height, COLORREF fill = RGB(0, 0, 0));
  ~PixelCanvas();
  PixelCanvas(const PixelCanvas&) = delete;
  PixelCanvas& operator=(const PixelCanvas&) = delete;

  HDC dc() const { return dc_; }
  int width() const { return width_; }
  int height() const { return height_; }

  COLORREF At(int x, int y) const;
  // How many pixels of the box (clipped to the canvas) have the colour.
  int Count(const RECT& box, COLORREF colour) const;

  // Writes the picture as a PNG, for looking at a failure.
  void SavePng(const char* path) const;

 private:
  int width_;
  int height_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ previous_;
  std::uint32_t* bits_ = nullptr;
};

// Compares the text's whole box, pixel for pixel, with the same text written alone in the font on the
// background colour, and names the first pixel that differs: a text drawn over, or drawn wider than its box.
// Pixels inside `coveredBy` (the boxes of texts written after it) are not compared.
void ExpectTextAt(const PixelCanvas& face, int x, int y, const std::wstring& text, HFONT font, COLORREF background,
                  const std::vector<RECT>& coveredBy = {});

// The first and last column of the topmost row of black pixels in the box; first is -1 when there is none. Says
// where a glyph such as "^" has its tip.
struct Span {
  int first;
  int last;
};
Span TopInkSpan(const PixelCanvas& canvas, const RECT& box);

}  // namespace galemetr::test
