// The main window's live icon: the icon steps drawn into a bitmap and handed to the window as its big and small
// icon, since the platform never asks a minimised window to paint.
#include "display/live_icon.h"

#include "display/monitor_window.h"
#include "framework/gdi_scoped.h"

namespace galemetr {

namespace {

// The icon the main window shows now, made here and destroyed when replaced or released.
HICON CurrentLiveIcon = nullptr;

// A 36 x 36 top-down 24-bit picture; its pixels are not needed here, only the bitmap. Not 32-bit: GDI leaves
// a 32-bit picture's alpha byte 0 except where a raster operation such as the bell's MERGEPAINT wrote it, and
// an icon with any alpha is drawn by its alpha, which would show only the bell's square.
HBITMAP CreateIconPicture(HDC compatibleWith) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = kLiveIconSize;
  info.bmiHeader.biHeight = -kLiveIconSize;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  return CreateDIBSection(compatibleWith, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
}

// An all-clear AND mask: every pixel of the picture is shown. Rows of a monochrome bitmap are word-aligned.
HBITMAP CreateOpaqueMask() {
  static const BYTE kClear[((kLiveIconSize + 15) / 16) * 2 * kLiveIconSize] = {};
  return CreateBitmap(kLiveIconSize, kLiveIconSize, 1, 1, kClear);
}

}  // namespace

HICON MakeLiveIcon(const ResourceState& state) {
  HDC screen = GetDC(nullptr);
  ScopedMemoryDC target(screen);
  ScopedMemoryDC pictures(screen);
  ReleaseDC(nullptr, screen);

  ScopedGdiObject<HBITMAP> colour(CreateIconPicture(target.get()));
  ScopedGdiObject<HBITMAP> mask(CreateOpaqueMask());
  {
    ScopedSelect drawInto(target.get(), colour.get());
    DrawIconFace(target.get(), pictures.get(), state);
    GdiFlush();
  }
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmMask = mask.get();
  info.hbmColor = colour.get();
  // The icon keeps copies of both bitmaps.
  return CreateIconIndirect(&info);
}

void RefreshLiveIcon(HWND window) {
  if (!window) return;
  HICON icon = MakeLiveIcon(TheResourceState);
  SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  if (CurrentLiveIcon) DestroyIcon(CurrentLiveIcon);
  CurrentLiveIcon = icon;
}

void ReleaseLiveIcon(HWND window) {
  if (!CurrentLiveIcon) return;
  if (window && IsWindow(window)) {
    SendMessageW(window, WM_SETICON, ICON_BIG, 0);
    SendMessageW(window, WM_SETICON, ICON_SMALL, 0);
  }
  DestroyIcon(CurrentLiveIcon);
  CurrentLiveIcon = nullptr;
}

}  // namespace galemetr
