// The main window's live icon: the icon steps drawn into a bitmap and handed to the window as its big and small
// icon, since the platform never asks a minimised window to paint.
#include "display/live_icon.h"

#include <algorithm>
#include <utility>

#include "display/live_icon_face.h"
#include "display/small_icon_faces.h"
#include "display/pixel_scale.h"
#include "display/window_scale_win.h"
#include "framework/gdi_scoped.h"

namespace galemetr {

namespace {

// An icon made here, with what it shows.
struct KeptIcon {
  HICON icon = nullptr;
  int size = 0;
  int factor = 0;
  LiveIconFace face;
};

// Per kind, the icon the window shows and, while the streamer waves, the icon of the other pose of the same face,
// kept for its turn a second later instead of being drawn again. Every other icon is destroyed when it is
// replaced: never more than two of a kind are kept, and both go at the release.
struct KeptIcons {
  KeptIcon shown;
  KeptIcon otherPose;
};
KeptIcons BigIcons;
KeptIcons SmallIcons;

void Destroy(KeptIcon& kept) {
  if (kept.icon) DestroyIcon(kept.icon);
  kept = KeptIcon{};
}

// Whether the icon shows the same face as `face` at that size and factor, or that face in the other pose. The
// factor counts apart from the size: after a change of DPI an icon of the same size drawn at the old factor is not
// the one to hand.
bool Shows(const KeptIcon& kept, int size, int factor, const LiveIconFace& face) {
  return kept.icon && kept.size == size && kept.factor == factor && kept.face == face;
}
bool ShowsTheOtherPose(const KeptIcon& kept, int size, int factor, const LiveIconFace& face) {
  LiveIconFace otherPose = face;
  otherPose.FirstPose = !face.FirstPose;
  return Shows(kept, size, factor, otherPose);
}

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

}  // namespace

HICON MakeLiveIcon(const ResourceState& state, int size, int factor) {
  size = std::clamp(size, 1, kLargestIcon);
  factor = std::clamp(factor, 1, size);
  // Memory contexts compatible with the screen, made without the screen's own context: taking and releasing that
  // costs the platform a round of its window manager for every icon.
  ScopedMemoryDC target(nullptr);
  ScopedMemoryDC pictures(nullptr);

  ScopedGdiObject<HBITMAP> colour(CreateIconPicture(target.get(), size));
  ScopedGdiObject<HBITMAP> mask(CreateOpaqueMask(size));
  {
    ScopedSelect drawInto(target.get(), colour.get());
    if (factor == 1) {
      DrawLiveIconFace(target.get(), pictures.get(), state, size);
    } else {
      // The face at its own size, each of its pixels then a whole square of the icon's.
      const int faceSize = size / factor;
      ScopedMemoryDC face(target.get());
      ScopedGdiObject<HBITMAP> facePicture(CreateIconPicture(face.get(), faceSize));
      ScopedSelect drawFace(face.get(), facePicture.get());
      DrawLiveIconFace(face.get(), pictures.get(), state, faceSize);
      const int offset = (size - faceSize * factor) / 2;
      const RECT whole{0, 0, size, size};
      FillRect(target.get(), &whole, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      SetStretchBltMode(target.get(), COLORONCOLOR);
      StretchBlt(target.get(), offset, offset, faceSize * factor, faceSize * factor, face.get(), 0, 0, faceSize,
                 faceSize, SRCCOPY);
    }
    GdiFlush();
  }
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmMask = mask.get();
  info.hbmColor = colour.get();
  // The icon keeps copies of both bitmaps.
  return CreateIconIndirect(&info);
}

int LiveIconSizeOf(LiveIconKind kind, HWND window) {
  const int metric = kind == LiveIconKind::Big ? SM_CXICON : SM_CXSMICON;
  return window ? SystemMetricForDpi(metric, HeldDpiOf(window)) : GetSystemMetrics(metric);
}

int LiveIconFactorOf(LiveIconKind kind, int size) {
  return IconFaceFactor(size, kind == LiveIconKind::Big ? 32 : 16);
}

HICON MakeLiveIconFor(LiveIconKind kind, HWND window, const ResourceState& state) {
  const int size = LiveIconSizeOf(kind, window);
  return MakeLiveIcon(state, size, LiveIconFactorOf(kind, size));
}

LiveIconFace LiveIconFaceFor(LiveIconKind kind, HWND window, const ResourceState& state) {
  const int size = LiveIconSizeOf(kind, window);
  return LiveIconFaceOf(state, size / LiveIconFactorOf(kind, size));
}

void RefreshLiveIcon(HWND window) {
  RefreshLiveIcon(window, LiveIconKind::Big);
  RefreshLiveIcon(window, LiveIconKind::Small);
}

void RefreshLiveIcon(HWND window, LiveIconKind kind) {
  if (!window) return;
  const bool big = kind == LiveIconKind::Big;
  KeptIcons& kept = big ? BigIcons : SmallIcons;
  const int size = LiveIconSizeOf(kind, window);
  const int factor = LiveIconFactorOf(kind, size);
  const LiveIconFace face = LiveIconFaceOf(TheResourceState, size / factor);
  KeptIcon handed = Shows(kept.otherPose, size, factor, face)
                        ? std::exchange(kept.otherPose, KeptIcon{})
                        : KeptIcon{MakeLiveIcon(TheResourceState, size, factor), size, factor, face};
  SendMessageW(window, WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(handed.icon));
  KeptIcon replaced = std::exchange(kept.shown, handed);
  if (ShowsTheOtherPose(replaced, size, factor, face)) {
    Destroy(kept.otherPose);
    kept.otherPose = replaced;
  } else {
    Destroy(replaced);
  }
  if (!ShowsTheOtherPose(kept.otherPose, size, factor, face)) Destroy(kept.otherPose);
}

void ReleaseLiveIcon(HWND window) {
  if (!BigIcons.shown.icon && !SmallIcons.shown.icon) return;
  if (window && IsWindow(window)) {
    SendMessageW(window, WM_SETICON, ICON_BIG, 0);
    SendMessageW(window, WM_SETICON, ICON_SMALL, 0);
  }
  for (KeptIcons* kept : {&BigIcons, &SmallIcons}) {
    Destroy(kept->shown);
    Destroy(kept->otherPose);
  }
}

}  // namespace galemetr
