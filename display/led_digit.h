// TLedDigit: one cell of an LED counter, a child window showing one of its counter's digit pictures.
#pragma once

#include <windows.h>

#include "framework/window.h"
#include "sampling/resource_state.h"

namespace galemetr {

class TLedCounter;

class TLedDigit : public TWindow {
 public:
  // A 13 x 23 child of its counter at (left, 0), or at (left + 1, 1) inside a border, showing the picture.
  TLedDigit(TLedCounter* counter, int left, Flag16 bordered, HBITMAP picture);

  // Shows another picture: the whole cell is invalidated, with background erase, and repaints later.
  void SetBitmap(HBITMAP picture);

  // Copies the picture to the cell's origin; with no device context given, into the window's own.
  void Paint(HDC dc, PAINTSTRUCT& paintInfo) override;

  // Borrowed from the counter, which releases it.
  HBITMAP Bitmap;

 protected:
  bool Respond(TMessage& message) override;

 private:
  // WM_PAINT: the counter paints this cell together with its other changed cells.
  void WMPaint(TMessage& message);

  static constexpr TResponse<TLedDigit> Responses[] = {{OnMessage(WM_PAINT), &TLedDigit::WMPaint}};

  TLedCounter& counter_;
};

}  // namespace galemetr
