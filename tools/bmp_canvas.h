// Canvas: a 24-bit DIB section with a device context to draw or copy into, written out as a BMP file.
#pragma once

#include <windows.h>

#include <fstream>

namespace galemetr::tools {

// A top-down 24-bit DIB section of the given size with a device context it is selected into.
struct Canvas {
  Canvas(int pixelsWide, int pixelsHigh) : width(pixelsWide), height(pixelsHigh) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = pixelsWide;
    info.bmiHeader.biHeight = -pixelsHigh;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap) previous = SelectObject(dc, bitmap);
  }
  ~Canvas() {
    if (previous) SelectObject(dc, previous);
    if (bitmap) DeleteObject(bitmap);
    DeleteDC(dc);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  int Stride() const { return (width * 3 + 3) & ~3; }

  // A BMP file stores its rows bottom-up.
  bool WriteBmp(const wchar_t* file) const {
    if (!bits) return false;
    GdiFlush();
    const DWORD imageBytes = static_cast<DWORD>(Stride() * height);
    BITMAPFILEHEADER header{};
    BITMAPINFOHEADER info{};
    header.bfType = 0x4D42;
    header.bfOffBits = sizeof(header) + sizeof(info);
    header.bfSize = header.bfOffBits + imageBytes;
    info.biSize = sizeof(info);
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    info.biSizeImage = imageBytes;
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&header), sizeof(header));
    out.write(reinterpret_cast<const char*>(&info), sizeof(info));
    const auto* rows = static_cast<const char*>(bits);
    for (int row = height - 1; row >= 0; --row) out.write(rows + row * Stride(), Stride());
    return static_cast<bool>(out);
  }

  int width;
  int height;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  void* bits = nullptr;
};

}  // namespace galemetr::tools
