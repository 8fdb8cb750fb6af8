// The main window's live icon: the icon steps drawn into a bitmap and handed to the window as its big and small
// icon, since the platform never asks a minimised window to paint.
#include "display/live_icon.h"

#include <algorithm>
#include <utility>

#include "display/live_icon_face.h"
#include "display/small_icon_faces.h"
#include "framework/gdi_scoped.h"

namespace galemetr {

namespace {

// The icons the main window shows now, made here and destroyed when replaced or released.
HICON CurrentBigIcon = nullptr;
HICON CurrentSmallIcon = nullptr;

// A top-down 24-bit picture; its pixels are not needed here, only the bitmap. Not 32-bit: GDI leaves a 32-bit
// picture's alpha byte 0 except where a raster operation such as the bell's MERGEPAINT wrote it, and an icon with
// any alpha is drawn by its alpha, which would show only the bell's square.
HBITMAP CreateIconPicture(HDC compatibleWith, int size) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = size;
  info.bmiHeader.biHeight = -size;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  return CreateDIBSection(compatibleWith, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
}

// The largest icon drawn: the platform's icon sizes stay far below it.
constexpr int kLargestIcon = 256;

// An all-clear AND mask: every pixel of the picture is shown. Rows of a monochrome bitmap are word-aligned; the
// clear bits are kept once rather than made for every icon.
HBITMAP CreateOpaqueMask(int size) {
  static const BYTE kClear[(kLargestIcon + 15) / 16 * 2 * kLargestIcon] = {};
  return CreateBitmap(size, size, 1, 1, kClear);
}

void Replace(HICON& current, HICON icon) {
  if (current) DestroyIcon(current);
  current = icon;
}

// A new picture `size` pixels square of the icon steps for the state; the caller deletes it.
HBITMAP DrawIconPicture(const ResourceState& state, int size) {
  HDC screen = GetDC(nullptr);
  ScopedMemoryDC target(screen);
  ScopedMemoryDC pictures(screen);
  ReleaseDC(nullptr, screen);
  HBITMAP colour = CreateIconPicture(target.get(), size);
  ScopedSelect drawInto(target.get(), colour);
  DrawLiveIconFace(target.get(), pictures.get(), state, size);
  GdiFlush();
  return colour;
}

// An icon of the picture with an all-clear mask; the icon keeps copies of both bitmaps.
HICON IconOfPicture(HBITMAP colour, int size) {
  ScopedGdiObject<HBITMAP> mask(CreateOpaqueMask(size));
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmMask = mask.get();
  info.hbmColor = colour;
  return CreateIconIndirect(&info);
}

// A picture drawn for the window's icons, with what it shows.
struct DrawnFace {
  HBITMAP picture = nullptr;
  int size = 0;
  LiveIconFace face;
};

// Per kind, the last two faces drawn, so that a face that comes back (the waving streamer's other pose, a second
// later) is not drawn again: the icon handed to the window is made from the kept picture. A third face pushes the
// older one out; never more than two of a kind are kept.
struct DrawnFaces {
  DrawnFace latest;
  DrawnFace before;
};
DrawnFaces BigFaces;
DrawnFaces SmallFaces;

void Delete(DrawnFace& drawn) {
  if (drawn.picture) DeleteObject(drawn.picture);
  drawn = DrawnFace{};
}

// The picture of the face at that size: a kept one when there is one, else one drawn now from the state.
HBITMAP PictureOf(DrawnFaces& faces, const ResourceState& state, int size) {
  const LiveIconFace face = LiveIconFaceOf(state, size);
  const auto shows = [&](const DrawnFace& drawn) { return drawn.picture && drawn.size == size && drawn.face == face; };
  if (shows(faces.before)) std::swap(faces.latest, faces.before);
  if (!shows(faces.latest)) {
    Delete(faces.before);
    faces.before = faces.latest;
    faces.latest = DrawnFace{DrawIconPicture(state, size), size, face};
  }
  return faces.latest.picture;
}

}  // namespace

HICON MakeLiveIcon(const ResourceState& state, int size) {
  size = std::clamp(size, 1, kLargestIcon);
  ScopedGdiObject<HBITMAP> colour(DrawIconPicture(state, size));
  return IconOfPicture(colour.get(), size);
}

int LiveIconSizeOf(LiveIconKind kind) {
  return GetSystemMetrics(kind == LiveIconKind::Big ? SM_CXICON : SM_CXSMICON);
}

void RefreshLiveIcon(HWND window) {
  RefreshLiveIcon(window, LiveIconKind::Big);
  RefreshLiveIcon(window, LiveIconKind::Small);
}

void RefreshLiveIcon(HWND window, LiveIconKind kind) {
  if (!window) return;
  const bool big = kind == LiveIconKind::Big;
  const int size = std::clamp(LiveIconSizeOf(kind), 1, kLargestIcon);
  HICON icon = IconOfPicture(PictureOf(big ? BigFaces : SmallFaces, TheResourceState, size), size);
  SendMessageW(window, WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  Replace(big ? CurrentBigIcon : CurrentSmallIcon, icon);
}

void ReleaseLiveIcon(HWND window) {
  if (!CurrentBigIcon && !CurrentSmallIcon) return;
  if (window && IsWindow(window)) {
    SendMessageW(window, WM_SETICON, ICON_BIG, 0);
    SendMessageW(window, WM_SETICON, ICON_SMALL, 0);
  }
  Replace(CurrentBigIcon, nullptr);
  Replace(CurrentSmallIcon, nullptr);
  for (DrawnFaces* faces : {&BigFaces, &SmallFaces}) {
    Delete(faces->latest);
    Delete(faces->before);
  }
}

}  // namespace galemetr
