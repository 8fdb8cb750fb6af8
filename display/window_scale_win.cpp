// The factor held on each top-level window, the children's places at it, and the scaled copies and faces.
#include "display/window_scale_win.h"

#include <algorithm>
#include <array>

#include "display/client_sizing.h"
#include "display/display_font.h"
#include "display/paint_primitives.h"
#include "framework/window.h"
#include "framework/work_area.h"

namespace galemetr {

namespace {

// The DPI each top-level window holds. Kept in the process rather than as a window property: every paint and
// every repaint request reads it, and under Wine reading a property is a round trip to the window server.
// Three windows hold one at most (the main window, History and the processes' window); a window forgets its DPI
// as it is destroyed, and the place of one that went without it is taken again when the table is full.
struct HeldDpi {
  HWND window = nullptr;
  int dpi = 0;
};
std::array<HeldDpi, 8> HeldDpis;

HeldDpi* HeldEntryOf(HWND topLevel) {
  for (HeldDpi& held : HeldDpis) {
    if (held.window == topLevel) return &held;
  }
  return nullptr;
}

HeldDpi* FreeHeldEntry() {
  if (HeldDpi* unused = HeldEntryOf(nullptr)) return unused;
  for (HeldDpi& held : HeldDpis) {
    if (!IsWindow(held.window)) return &held;
  }
  return nullptr;
}

// Present from Windows 10 1607 on; looked up so that the program still starts where they are not.
using DpiForWindowCall = UINT(WINAPI*)(HWND);
using MetricForDpiCall = int(WINAPI*)(int, UINT);

template <class Call>
Call User32Call(const char* name) {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  return user32 ? reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(user32, name))) : nullptr;
}

int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : kLayoutDpi;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kLayoutDpi;
}

int ScaledPlace(int place, int from, int to) { return place == CW_USEDEFAULT ? place : place / from * to; }

}  // namespace

int DpiOfWindow(HWND window) {
  static const auto dpiForWindow = User32Call<DpiForWindowCall>("GetDpiForWindow");
  if (dpiForWindow && window) {
    const UINT dpi = dpiForWindow(window);
    if (dpi > 0) return static_cast<int>(dpi);
  }
  return ScreenDpi();
}

int SystemMetricForDpi(int index, int dpi) {
  static const auto metricForDpi = User32Call<MetricForDpiCall>("GetSystemMetricsForDpi");
  return metricForDpi ? metricForDpi(index, static_cast<UINT>(dpi)) : GetSystemMetrics(index);
}

// The DPI held on the window's top-level window; 0 when none is.
static int StoredDpi(HWND window) {
  HWND topLevel = window ? GetAncestor(window, GA_ROOT) : nullptr;
  const HeldDpi* held = topLevel ? HeldEntryOf(topLevel) : nullptr;
  return held ? held->dpi : 0;
}

int HeldDpiOf(HWND window) {
  const int dpi = StoredDpi(window);
  if (dpi > 0) return dpi;
  return window ? DpiOfWindow(GetAncestor(window, GA_ROOT)) : kLayoutDpi;
}

int PixelScaleOf(HWND window) { return ScaleForDpi(HeldDpiOf(window)); }

void HoldDpi(HWND topLevel, int dpi) {
  if (!topLevel || dpi <= 0) return;
  HeldDpi* held = HeldEntryOf(topLevel);
  if (!held) held = FreeHeldEntry();
  // With every place taken by a live window, this one is drawn at the DPI of its screen.
  if (held) *held = {topLevel, dpi};
}

void ForgetHeldDpi(HWND topLevel) {
  if (HeldDpi* held = topLevel ? HeldEntryOf(topLevel) : nullptr) *held = HeldDpi{};
}

bool TakeDpi(TWindow& window, int dpi, int layoutWidth, int layoutHeight, const RECT* place) {
  HWND handle = window.HWindow;
  if (!handle || dpi <= 0) return false;
  // Until a window holds a DPI, its children stand at the layout's places.
  const int held = StoredDpi(handle);
  const int previous = held > 0 ? ScaleForDpi(held) : 1;
  const int factor = ScaleForDpi(dpi);
  HoldDpi(handle, dpi);
  RescaleChildren(window, previous, factor);
  const int width = layoutWidth * factor;
  const int height = layoutHeight * factor;
  const SIZE size = WindowSizeForClient(handle, width, height, dpi);
  const UINT keep = SWP_NOZORDER | SWP_NOACTIVATE | (place ? 0u : static_cast<UINT>(SWP_NOMOVE));
  SetWindowPos(handle, nullptr, place ? place->left : 0, place ? place->top : 0, size.cx, size.cy, keep);
  RECT client{};
  GetClientRect(handle, &client);
  if (client.right != width || client.bottom != height) {
    SetWindowPos(handle, nullptr, 0, 0, size.cx + width - client.right, size.cy + height - client.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // At its place for the layout, and at its size for the DPI, the whole window on its screen.
  KeepInWorkArea(handle);
  return factor != previous;
}

void RescaleChildren(TWindow& window, int from, int to) {
  if (from < 1 || to < 1 || from == to) return;
  for (TWindow* child : window.Children()) {
    // A window it owns (the history window of the main one) is a top-level window with a DPI of its own.
    if ((child->Attr.Style & WS_CHILD) == 0) continue;
    TWindowAttr& place = child->Attr;
    place.X = ScaledPlace(place.X, from, to);
    place.Y = ScaledPlace(place.Y, from, to);
    place.W = ScaledPlace(place.W, from, to);
    place.H = ScaledPlace(place.H, from, to);
    if (child->HWindow) MoveWindow(child->HWindow, place.X, place.Y, place.W, place.H, TRUE);
    RescaleChildren(*child, from, to);
  }
}

void GiveChildrenFont(TWindow& window, HFONT font) {
  for (TWindow* child : window.Children()) {
    if ((child->Attr.Style & WS_CHILD) != 0 && child->HWindow) {
      SendMessageW(child->HWindow, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
  }
}

void TakeScreenDpi(TWindow& window, int layoutWidth, int layoutHeight) {
  const int dpi = DpiOfWindow(window.HWindow);
  const int factor = ScaleForDpi(dpi);
  const bool placed = factor > 1 && window.Attr.X != CW_USEDEFAULT && window.Attr.Y != CW_USEDEFAULT;
  const RECT place{window.Attr.X * factor, window.Attr.Y * factor, 0, 0};
  TakeDpi(window, dpi, layoutWidth, layoutHeight, placed ? &place : nullptr);
}

void FollowDpiChange(TWindow& window, TMessage& message, int layoutWidth, int layoutHeight) {
  TakeDpi(window, LOWORD(message.WParam), layoutWidth, layoutHeight, reinterpret_cast<const RECT*>(message.LParam));
  GiveChildrenFont(window, ControlFontAt(PixelScaleOf(window.HWindow)));
  RedrawWindow(window.HWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
  message.Result = 0;
}

void AnswerControlFont(HWND window, TMessage& message) {
  message.Result = reinterpret_cast<LRESULT>(ControlFontAt(PixelScaleOf(window)));
}

RECT ClientRectAt(const Rect16& area, int factor) {
  const Rect16 scaled = ScaledRect(area, factor);
  return {scaled.left, scaled.top, scaled.right, scaled.bottom};
}

void BlitScaled(HDC target, int x, int y, int w, int h, HDC source, int sourceX, int sourceY, DWORD rop,
                int factor) {
  if (factor <= 1) {
    BitBlt(target, x, y, w, h, source, sourceX, sourceY, rop);
    return;
  }
  const int previousMode = SetStretchBltMode(target, COLORONCOLOR);
  StretchBlt(target, x * factor, y * factor, w * factor, h * factor, source, sourceX, sourceY, w, h, rop);
  SetStretchBltMode(target, previousMode);
}

FaceBuffer::~FaceBuffer() { Release(); }

HDC FaceBuffer::Prepare(HDC compatibleWith, int width, int height) {
  if (dc_ && width <= width_ && height <= height_) return dc_;
  Release();
  dc_ = CreateCompatibleDC(compatibleWith);
  bitmap_ = CreateCompatibleBitmap(compatibleWith, width, height);
  if (!dc_ || !bitmap_) {
    Release();
    return nullptr;
  }
  previous_ = SelectObject(dc_, bitmap_);
  width_ = width;
  height_ = height;
  return dc_;
}

void FaceBuffer::Release() {
  if (dc_ && previous_) SelectObject(dc_, previous_);
  if (bitmap_) DeleteObject(bitmap_);
  if (dc_) DeleteDC(dc_);
  dc_ = nullptr;
  bitmap_ = nullptr;
  previous_ = nullptr;
  width_ = height_ = 0;
}

ScaledFace::ScaledFace(HDC target, int factor, FaceBuffer& buffer, int faceWidth, int faceHeight, const RECT& area,
                       HBRUSH background)
    : target_(target), art_(target) {
  if (factor <= 1) return;
  HDC art = buffer.Prepare(target, faceWidth, faceHeight);
  // Without a buffer the face is drawn at the layout's size rather than not at all.
  if (!art) return;
  factor_ = factor;
  art_ = art;
  // Only what the target lets the paint change is drawn and brought over.
  RECT painted = area;
  RECT clip{};
  if (GetClipBox(target, &clip) != ERROR) IntersectRect(&painted, &area, &clip);
  // The layout's pixels the area touches, whole.
  layoutArea_ = {std::max<LONG>(painted.left / factor, 0), std::max<LONG>(painted.top / factor, 0),
                 std::min<LONG>((painted.right + factor - 1) / factor, faceWidth),
                 std::min<LONG>((painted.bottom + factor - 1) / factor, faceHeight)};
  FillRect(art_, &layoutArea_, background);
}

bool ScaledFace::LayoutPaintBox(RECT& box) const {
  if (factor_ == 1) return GetClipBox(target_, &box) != ERROR;
  box = layoutArea_;
  return true;
}

void ScaledFace::Present() {
  if (factor_ == 1 || layoutArea_.right <= layoutArea_.left || layoutArea_.bottom <= layoutArea_.top) return;
  BlitScaled(target_, layoutArea_.left, layoutArea_.top, layoutArea_.right - layoutArea_.left,
             layoutArea_.bottom - layoutArea_.top, art_, layoutArea_.left, layoutArea_.top, SRCCOPY, factor_);
}

void ScaledFace::Text(int x, int y, std::wstring_view text) const {
  galemetr::Text(target_, x * factor_, y * factor_, text);
}

}  // namespace galemetr
