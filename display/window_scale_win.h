// The one mechanism that carries the layout's 96-DPI pixels to a window's whole scale factor: the factor held on
// each top-level window, its child windows' places at that factor, a picture copied by whole pixels, and a face
// whose pixel art is drawn at the layout's size and stretched by whole pixels while its texts are written at the
// factor, sharp. At factor 1 every step is the plain 96-DPI one.
#pragma once

#include <windows.h>

#include <string_view>

#include "display/pixel_scale.h"
#include "framework/message.h"
#include "sampling/rect16.h"

namespace galemetr {

class TWindow;

// The DPI of the screen a window is on; the system's where the platform knows no DPI per window.
int DpiOfWindow(HWND window);
// A system metric (an icon's size, a frame's) at a DPI; at the system's DPI where the platform cannot say.
int SystemMetricForDpi(int index, int dpi);

// The DPI a window and its children are drawn for, held on its top-level window (until one is, the DPI of the
// screen it is on; 96 without a window), and the whole factor that gives.
int HeldDpiOf(HWND window);
int PixelScaleOf(HWND window);
void HoldDpi(HWND topLevel, int dpi);
void ForgetHeldDpi(HWND topLevel);

// A top-level window takes a DPI: holds it, moves its children to their places at its factor, and sizes itself
// so that its client area is the layout's width x height at that factor, the top-left corner at `place` when
// one is given (else where it is). The frame is the platform's at that DPI; where the client area comes out
// otherwise (a frame still drawn at another DPI), it is mended once, so that no size is chased in a loop.
// True when the factor changed.
bool TakeDpi(TWindow& window, int dpi, int layoutWidth, int layoutHeight, const RECT* place);

// At its set-up, before its children are made: a top-level window takes the DPI of the screen it is on, its
// corner at its layout place times the factor.
void TakeScreenDpi(TWindow& window, int layoutWidth, int layoutHeight);

// WM_DPICHANGED: the window takes the DPI the message names, at the corner it suggests with the window's own size,
// gives its controls their font at the new factor, and repaints with its children.
void FollowDpiChange(TWindow& window, TMessage& message, int layoutWidth, int layoutHeight);

// WM_GETFONT of a window whose controls ask for their font as they are made: theirs at the window's factor.
void AnswerControlFont(HWND window, TMessage& message);

// Takes every child window object of the window (and theirs) from the places of one factor to those of another,
// the window's own places and the top-level windows it owns unchanged: the attributes, so that children made
// later are made there, and the child windows that exist.
void RescaleChildren(TWindow& window, int from, int to);

// Gives every child window of the window the font (none: the system's), and repaints them.
void GiveChildrenFont(TWindow& window, HFONT font);

// A rectangle of the layout as client pixels at the factor.
RECT ClientRectAt(const Rect16& area, int factor);

// Copies w x h pixels of the source to (x, y) of the layout, each pixel as a square of factor x factor pixels
// (nearest neighbour: no pixel is blended with another).
void BlitScaled(HDC target, int x, int y, int w, int h, HDC source, int sourceX, int sourceY, DWORD rop, int factor);

// A picture of a face at the layout's size, kept between paints so that a paint above factor 1 makes nothing.
class FaceBuffer {
 public:
  FaceBuffer() = default;
  ~FaceBuffer();
  FaceBuffer(const FaceBuffer&) = delete;
  FaceBuffer& operator=(const FaceBuffer&) = delete;
  // The buffer's device context with a picture of at least width x height selected; null when none can be made.
  HDC Prepare(HDC compatibleWith, int width, int height);

 private:
  void Release();
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

// One paint of a face laid out in 96-DPI pixels onto a target at a factor. At factor 1 the art and the texts go
// straight into the target. Above it the art is drawn at the layout's size into the buffer (filled with the
// background over the area to paint first) and Present stretches that area onto the target; the texts are then
// written onto the target at the factor, in a font made for it.
class ScaledFace {
 public:
  explicit ScaledFace(HDC target) : target_(target), art_(target) {}
  // `area` is the target's area to paint, in its pixels; `faceWidth` x `faceHeight` the layout's size.
  ScaledFace(HDC target, int factor, FaceBuffer& buffer, int faceWidth, int faceHeight, const RECT& area,
             HBRUSH background);
  ScaledFace(const ScaledFace&) = delete;
  ScaledFace& operator=(const ScaledFace&) = delete;

  // Where the pixel art is drawn, in the layout's pixels.
  HDC Art() const { return art_; }
  // Where the texts are written, in pixels at the factor.
  HDC TextTarget() const { return target_; }
  int Factor() const { return factor_; }
  int Scaled(int layoutPixels) const { return layoutPixels * factor_; }

  // The layout's pixels this paint can change, whole: at factor 1 the target's clip box; above it the area to
  // paint within the target's clip box, divided by the factor and rounded outward (what Present brings over).
  // False when the target cannot tell its clip box: then the whole layout is to be drawn.
  bool LayoutPaintBox(RECT& box) const;
  // Brings the art drawn so far onto the target; nothing at factor 1.
  void Present();
  // Writes a text whose top-left corner is at (x, y) of the layout.
  void Text(int x, int y, std::wstring_view text) const;

 private:
  HDC target_;
  HDC art_;
  int factor_ = 1;
  RECT layoutArea_{};
};

}  // namespace galemetr
