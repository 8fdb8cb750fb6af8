// A 32-bit top-down DIB section selected into a memory DC, for painting into and reading the pixels back.
#pragma once

#include <windows.h>

#include <cstdint>

namespace galemetr::test {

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

}  // namespace galemetr::test
