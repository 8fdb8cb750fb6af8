// A 32-bit top-down DIB section selected into a memory DC, for painting into and reading the pixels back.
#include "tests/win/pixel_canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace galemetr::test {

// Gives tests a memory surface to paint on with GDI and then inspect as COLORREF values. Callers
// draw through dc(), GDI writes into the memory behind bits_, and At reads it; Count, SavePng,
// ExpectTextAt and TopInkSpan all fetch pixels through At, so its flush and colour conversion
// cover them too. BitmapBits and IconColourBits read bitmaps made elsewhere, without a canvas. The
// canvas owns its DC and bitmap from construction to destruction.
PixelCanvas::PixelCanvas(int width, int height, COLORREF fill) : width_(width), height_(height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  // A negative height puts the top row first in memory. Rows of 32-bit pixels need no padding, so
  // At can index with y * width_ + x.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  dc_ = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bits_ = static_cast<std::uint32_t*>(bits);
  previous_ = SelectObject(dc_, bitmap_);
  HBRUSH brush = CreateSolidBrush(fill);
  const RECT all{0, 0, width, height};
  FillRect(dc_, &all, brush);
  DeleteObject(brush);
}

PixelCanvas::~PixelCanvas() {
  // A bitmap cannot be deleted while a DC holds it, so the original one goes back in first.
  SelectObject(dc_, previous_);
  DeleteObject(bitmap_);
  DeleteDC(dc_);
}

std::vector<std::uint32_t> BitmapBits(HBITMAP bitmap) {
  BITMAP picture{};
  if (!GetObjectW(bitmap, sizeof picture, &picture)) return {};
  BITMAPINFO request{};
  request.bmiHeader.biSize = sizeof(request.bmiHeader);
  request.bmiHeader.biWidth = picture.bmWidth;
  request.bmiHeader.biHeight = -picture.bmHeight;
  request.bmiHeader.biPlanes = 1;
  request.bmiHeader.biBitCount = 32;
  request.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint32_t> bits(static_cast<std::size_t>(picture.bmWidth) * picture.bmHeight);
  HDC screen = GetDC(nullptr);
  // GDI converts from the bitmap's own depth to the 32-bit layout requested, so 4-bit and
  // monochrome pictures come back in the same form.
  const int lines = GetDIBits(screen, bitmap, 0, picture.bmHeight, bits.data(), &request, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (lines != picture.bmHeight) return {};
  return bits;
}

std::vector<std::uint32_t> IconColourBits(HICON icon) {
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return {};
  // GetIconInfo hands over copies of both bitmaps, which must be deleted here. A monochrome icon
  // has no colour bitmap, and the result is then empty.
  std::vector<std::uint32_t> bits = BitmapBits(info.hbmColor);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return bits;
}

std::string Hex(COLORREF colour) {
  char text[16];
  std::snprintf(text, sizeof(text), "%02X%02X%02X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
  return text;
}

COLORREF PixelCanvas::At(int x, int y) const {
  // GDI may batch drawing calls; without the flush, memory could still hold the pixels from before
  // them.
  GdiFlush();
  const std::uint32_t pixel = bits_[y * width_ + x];
  // The DIB keeps red in bits 16 to 23, COLORREF in the lowest byte: 0x00FF7F00 becomes RGB(255,
  // 127, 0).
  return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

// Right and bottom edges are exclusive: on a canvas 10 wide, a box from -2 to 3 covers columns 0,
// 1 and 2.
int PixelCanvas::Count(const RECT& box, COLORREF colour) const {
  int count = 0;
  for (int y = std::max<int>(box.top, 0); y < box.bottom && y < height_; ++y) {
    for (int x = std::max<int>(box.left, 0); x < box.right && x < width_; ++x) count += At(x, y) == colour ? 1 : 0;
  }
  return count;
}

namespace {

std::uint32_t Crc32(const std::string& data) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : data) {
    crc ^= byte;
    // The subtraction gives all ones when the low bit is set and zero otherwise, applying the
    // polynomial without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void PutBigEndian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// The length counts the data alone, while the checksum also covers the four type characters.
void PutChunk(std::string& out, const char* type, const std::string& data) {
  PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
  const std::string typed = std::string(type, 4) + data;
  out += typed;
  PutBigEndian(out, Crc32(typed));
}

}  // namespace

// Uncompressed PNG: stored deflate blocks, so no compressor is needed.
void PixelCanvas::SavePng(const char* path) const {
  std::string raw;
  for (int y = 0; y < height_; ++y) {
    // Each PNG row starts with a filter byte; 0 means the samples are unfiltered.
    raw.push_back(0);
    for (int x = 0; x < width_; ++x) {
      const COLORREF c = At(x, y);
      raw.push_back(static_cast<char>(GetRValue(c)));
      raw.push_back(static_cast<char>(GetGValue(c)));
      raw.push_back(static_cast<char>(GetBValue(c)));
    }
  }
  std::string zlib = "\x78\x01";
  // A stored block's length has 16 bits, so 70000 bytes become blocks of 65535 and 4465, with the
  // final flag on the second.
  for (std::size_t at = 0; at < raw.size(); at += 65535) {
    const std::size_t length = std::min<std::size_t>(65535, raw.size() - at);
    zlib.push_back(at + length == raw.size() ? 1 : 0);
    zlib.push_back(static_cast<char>(length & 0xFF));
    zlib.push_back(static_cast<char>(length >> 8));
    zlib.push_back(static_cast<char>(~length & 0xFF));
    zlib.push_back(static_cast<char>((~length >> 8) & 0xFF));
    zlib += raw.substr(at, length);
  }
  // Adler-32 of the uncompressed bytes, which closes the zlib stream.
  std::uint32_t a = 1, b = 0;
  for (unsigned char byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  PutBigEndian(zlib, (b << 16) | a);
  std::string header;
  PutBigEndian(header, static_cast<std::uint32_t>(width_));
  PutBigEndian(header, static_cast<std::uint32_t>(height_));
  // The explicit length keeps the zero bytes, at which a plain C string would end. The fields say
  // 8 bits per sample, RGB, not interlaced.
  header += std::string("\x08\x02\x00\x00\x00", 5);
  std::string png = "\x89PNG\r\n\x1a\n";
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", zlib);
  PutChunk(png, "IEND", "");
  // Binary mode stops Windows from expanding newline bytes inside the picture data.
  FILE* file = std::fopen(path, "wb");
  if (!file) return;
  std::fwrite(png.data(), 1, png.size(), file);
  std::fclose(file);
}

void ExpectTextAt(const PixelCanvas& face, int x, int y, const std::wstring& text, HFONT font, COLORREF background,
                  const std::vector<RECT>& coveredBy) {
  // Same size and same text position as the face, so one pair of coordinates addresses both
  // pictures.
  PixelCanvas alone(face.width(), face.height(), background);
  HGDIOBJ previous = SelectObject(alone.dc(), font);
  SetBkColor(alone.dc(), background);
  TextOutW(alone.dc(), x, y, text.c_str(), static_cast<int>(text.size()));
  SIZE extent{};
  GetTextExtentPoint32W(alone.dc(), text.c_str(), static_cast<int>(text.size()), &extent);
  SelectObject(alone.dc(), previous);
  for (int row = y; row < y + extent.cy && row < face.height(); ++row) {
    for (int column = x; column < x + extent.cx && column < face.width(); ++column) {
      const POINT pixel{column, row};
      const bool covered =
          std::any_of(coveredBy.begin(), coveredBy.end(), [&](const RECT& box) { return PtInRect(&box, pixel); });
      if (!covered && face.At(column, row) != alone.At(column, row)) {
        ADD_FAILURE() << "\"" << std::string(text.begin(), text.end()) << "\" at (" << x << ", " << y << "): pixel ("
                      << column << ", " << row << ") is " << Hex(face.At(column, row)) << ", written alone "
                      << Hex(alone.At(column, row));
        // One differing pixel is enough; going on would report a failure for every further one.
        return;
      }
    }
  }
}

// Rows are scanned downwards and the first with pure black decides. Gaps do not split the span:
// black at columns 4 and 7 gives {4, 7}.
Span TopInkSpan(const PixelCanvas& canvas, const RECT& box) {
  for (int y = std::max<int>(box.top, 0); y < std::min<int>(box.bottom, canvas.height()); ++y) {
    Span span{-1, -1};
    for (int x = std::max<int>(box.left, 0); x < std::min<int>(box.right, canvas.width()); ++x) {
      if (canvas.At(x, y) != RGB(0, 0, 0)) continue;
      if (span.first < 0) span.first = x;
      span.last = x;
    }
    if (span.first >= 0) return span;
  }
  return {-1, -1};
}

}  // namespace galemetr::test
