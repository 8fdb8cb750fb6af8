// TLedDigit: one cell of an LED counter, a child window showing one of its counter's digit pictures.
#include "display/led_digit.h"

#include "display/led_counter.h"
#include "display/led_digits.h"
#include "display/window_scale_win.h"
#include "framework/gdi_scoped.h"

namespace galemetr {

TLedDigit::TLedDigit(TLedCounter* counter, int left, Flag16 bordered, HBITMAP picture)
    : TWindow(counter, L""), Bitmap(picture), counter_(*counter) {
  const LedPoint origin = LedCellOrigin(left, bordered != 0);
  Attr.Style = WS_CHILD | WS_VISIBLE;
  Attr.X = origin.X;
  Attr.Y = origin.Y;
  Attr.W = kLedCellWidth;
  Attr.H = kLedCellHeight;
}

void TLedDigit::SetBitmap(HBITMAP picture) {
  Bitmap = picture;
  // Without a window there is nothing to repaint (and a null window would invalidate every window).
  if (HWindow) InvalidateRect(HWindow, nullptr, TRUE);
}

void TLedDigit::Paint(HDC dc, PAINTSTRUCT&) {
  ScopedPaintTarget target(HWindow, dc);
  ScopedMemoryDC picture(target.get());
  ScopedSelect selection(picture.get(), Bitmap);
  // 24 rows, one more than the picture and the cell have: the cell's window clips the copy.
  BlitScaled(target.get(), 0, 0, kLedCellWidth, 24, picture.get(), 0, 0, SRCCOPY, PixelScaleOf(HWindow));
}

bool TLedDigit::Respond(TMessage& message) {
  return RespondFrom(*this, Responses, message) || TWindow::Respond(message);
}

void TLedDigit::WMPaint(TMessage&) { counter_.PaintChangedCells(*this); }

}  // namespace galemetr
