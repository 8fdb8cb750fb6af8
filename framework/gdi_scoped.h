// Scoped GDI helpers for paint code: own a created object or device context and delete it, select an object and
// put the previous one back, so that no paint leaks an object or leaves one selected.
//
// Declare the owner before the selection: scopes end in reverse order, so the previous object is selected back
// before the created one is deleted.
#pragma once

#include <windows.h>

namespace galemetr {

// Owns a created pen, brush, font or bitmap and deletes it at the end of the scope. Never give it a stock object.
template <class Handle>
class ScopedGdiObject {
 public:
  explicit ScopedGdiObject(Handle handle) : handle_(handle) {}
  ~ScopedGdiObject() {
    if (handle_) DeleteObject(handle_);
  }
  ScopedGdiObject(const ScopedGdiObject&) = delete;
  ScopedGdiObject& operator=(const ScopedGdiObject&) = delete;
  Handle get() const { return handle_; }

 private:
  Handle handle_;
};

using ScopedPen = ScopedGdiObject<HPEN>;
using ScopedBrush = ScopedGdiObject<HBRUSH>;

// Selects an object into a device context and selects the previous one back at the end of the scope.
class ScopedSelect {
 public:
  ScopedSelect(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~ScopedSelect() {
    if (previous_) SelectObject(dc_, previous_);
  }
  ScopedSelect(const ScopedSelect&) = delete;
  ScopedSelect& operator=(const ScopedSelect&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// A memory device context compatible with another, deleted at the end of the scope.
class ScopedMemoryDC {
 public:
  explicit ScopedMemoryDC(HDC compatibleWith) : dc_(CreateCompatibleDC(compatibleWith)) {}
  ~ScopedMemoryDC() {
    if (dc_) DeleteDC(dc_);
  }
  ScopedMemoryDC(const ScopedMemoryDC&) = delete;
  ScopedMemoryDC& operator=(const ScopedMemoryDC&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

// The device context to paint into: the one given, or when none is given the window's own, released at the end.
class ScopedPaintTarget {
 public:
  ScopedPaintTarget(HWND window, HDC given) : window_(window), dc_(given), owned_(given == nullptr) {
    if (owned_) dc_ = GetDC(window_);
  }
  ~ScopedPaintTarget() {
    if (owned_ && dc_) ReleaseDC(window_, dc_);
  }
  ScopedPaintTarget(const ScopedPaintTarget&) = delete;
  ScopedPaintTarget& operator=(const ScopedPaintTarget&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
  bool owned_;
};

// BeginPaint and EndPaint around the answer to WM_PAINT, so that the update region is validated on every path.
class ScopedPaint {
 public:
  explicit ScopedPaint(HWND window) : window_(window), dc_(BeginPaint(window, &info_)) {}
  ~ScopedPaint() { EndPaint(window_, &info_); }
  ScopedPaint(const ScopedPaint&) = delete;
  ScopedPaint& operator=(const ScopedPaint&) = delete;
  HDC dc() const { return dc_; }
  PAINTSTRUCT& info() { return info_; }

 private:
  HWND window_;
  PAINTSTRUCT info_{};
  HDC dc_;
};

}  // namespace galemetr
