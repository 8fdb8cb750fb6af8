// TLedCounter: the LED read-out control, a row of digit cells showing a number or a clock time, repainting only
// the cells whose digit changed.
#include "display/led_counter.h"

#include "display/paint_primitives.h"
#include "display/window_scale_win.h"
#include "framework/application.h"
#include "framework/gdi_scoped.h"
#include "resources/resource_ids.h"

namespace galemetr {
namespace {

// Indexed by the picture: the digits 0 to 9, the colon, then the dash.
constexpr const wchar_t* kPictureNames[kLedPictureCount] = {
    GALEMETR_WIDE(IDB_LED0), GALEMETR_WIDE(IDB_LED1), GALEMETR_WIDE(IDB_LED2),     GALEMETR_WIDE(IDB_LED3),
    GALEMETR_WIDE(IDB_LED4), GALEMETR_WIDE(IDB_LED5), GALEMETR_WIDE(IDB_LED6),     GALEMETR_WIDE(IDB_LED7),
    GALEMETR_WIDE(IDB_LED8), GALEMETR_WIDE(IDB_LED9), GALEMETR_WIDE(IDB_LED_COLON), GALEMETR_WIDE(IDB_LED_DASH),
};


// Adds one in 32 bits, wrapping at the top instead of overflowing.
std::int32_t OneFurther(std::int32_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) + 1u);
}

}  // namespace

TLedCounter::TLedCounter(TWindow* parent, std::int16_t top, std::int16_t left, std::int16_t digitCount,
                         Flag16 bordered, Flag16 clockMode, std::int32_t value)
    : TWindow(parent, L""),
      Bordered(bordered),
      ClockMode(clockMode),
      Value(value),
      DigitCount(LedDigitCount(digitCount, clockMode != 0)) {
  if (ClockMode) SetClockTime(ClockTimeOf(value));
  const LedSize size = LedCounterSize(DigitCount, Bordered != 0);
  Attr.Style = WS_CHILD | WS_VISIBLE;
  Attr.X = left;
  Attr.Y = top;
  Attr.W = size.Width;
  Attr.H = size.Height;
  LoadPictures();
  RefreshDigits();
  CellsCreated = 1;
}

TLedCounter::~TLedCounter() {
  for (HBITMAP& picture : DigitBitmaps) {
    if (picture) DeleteObject(picture);
    picture = nullptr;
  }
}

void TLedCounter::SetValue(std::int32_t value) {
  Value = value;
  Dashed = 0;
  if (ClockMode) SetClockTime(ClockTimeOf(value));
  RefreshDigits();
}

void TLedCounter::ShowDashes() {
  // Only the host shows dashes: its picture is loaded at the first need, so a described Windows 3.x machine holds
  // the eleven pictures of its read-outs and no more.
  if (!DigitBitmaps[kLedDashPicture]) {
    DigitBitmaps[kLedDashPicture] = LoadBitmapW(ProgramInstance(), kPictureNames[kLedDashPicture]);
  }
  Dashed = 1;
  RefreshDigits();
}

bool TLedCounter::StartTimer(std::int16_t seconds) {
  if (seconds < 1 || seconds > 60) return false;
  // SetTimer without a window would make a thread timer that never reaches this counter.
  if (!HWindow) return false;
  if (!SetTimer(HWindow, kTimerId, static_cast<UINT>(seconds) * 1000u, nullptr)) return false;
  TimerRunning = 1;
  TimerSeconds = seconds;
  return true;
}

void TLedCounter::StopTimer() {
  if (!TimerRunning) return;
  KillTimer(HWindow, kTimerId);
  TimerRunning = 0;
  TimerSeconds = 0;
}

void TLedCounter::Paint(HDC dc, PAINTSTRUCT&) {
  if (!Bordered) return;
  ScopedPaintTarget target(HWindow, dc);
  const int factor = PixelScaleOf(HWindow);
  if (factor == 1) {
    DrawBorder(target.get());
    return;
  }
  // Drawn at the layout's size and stretched; the cells' area is left to the cells.
  const LedSize size = LedCounterSize(DigitCount, true);
  FaceBuffer buffer;
  auto background = reinterpret_cast<HBRUSH>(GetClassLongPtrW(HWindow, GCLP_HBRBACKGROUND));
  if (!background) background = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  const RECT whole{0, 0, size.Width * factor, size.Height * factor};
  ScaledFace face(target.get(), factor, buffer, size.Width, size.Height, whole, background);
  DrawBorder(face.Art());
  const int saved = SaveDC(target.get());
  ExcludeClipRect(target.get(), factor, factor, (kLedCellWidth * DigitCount + 1) * factor, (kLedCellHeight + 1) * factor);
  face.Present();
  RestoreDC(target.get(), saved);
}

void TLedCounter::PaintChangedCells(const TLedDigit& asking) {
  for (int cell = 0; cell < DigitCount; ++cell) {
    if (Cells[cell] == &asking) changedCells_ |= static_cast<std::uint16_t>(1u << cell);
  }
  ScopedPaintTarget target(HWindow, nullptr);
  ScopedMemoryDC pictures(target.get());
  const int factor = PixelScaleOf(HWindow);
  for (int cell = 0; cell < DigitCount; ++cell) {
    if ((changedCells_ & (1u << cell)) == 0) continue;
    const TLedDigit& digit = *Cells[cell];
    const LedPoint origin = LedCellOrigin(LedCellOffset(cell, DigitCount), Bordered != 0);
    {
      ScopedSelect picture(pictures.get(), digit.Bitmap);
      // The cell's 23 rows only: below them lies the counter's border.
      BlitScaled(target.get(), origin.X, origin.Y, kLedCellWidth, kLedCellHeight, pictures.get(), 0, 0, SRCCOPY,
                 factor);
    }
    // Drawn: the cell's own paint (and its erase, which the picture would cover) is not needed any more.
    if (digit.HWindow) ValidateRect(digit.HWindow, nullptr);
  }
  changedCells_ = 0;
}

bool TLedCounter::Respond(TMessage& message) {
  return RespondFrom(*this, Responses, message) || TWindow::Respond(message);
}

void TLedCounter::Tick(TMessage&) {
  Value = OneFurther(Value);
  // The moment moves on by one second; the 86400 test of the clock rule is not applied again.
  if (ClockMode) SetClockTime(OneFurther(ClockTime));
  RefreshDigits();
}

void TLedCounter::SetClockTime(std::int32_t clockTime) {
  ClockTime = clockTime;
  ClockParts = ClockPartsOf(clockTime);
}

// The digits and the colon; the dash waits for ShowDashes.
void TLedCounter::LoadPictures() {
  for (int picture = 0; picture < kLedDashPicture; ++picture) {
    DigitBitmaps[picture] = LoadBitmapW(ProgramInstance(), kPictureNames[picture]);
  }
}

void TLedCounter::RefreshDigits() {
  const LedPictures pictures =
      Dashed ? DashedLedPictures(DigitCount) : ChooseLedPictures(Value, ClockMode != 0, ClockParts, DigitCount);
  for (int cell = 0; cell < DigitCount; ++cell) {
    const std::int16_t picture = pictures[cell];
    if (!CellsCreated) {
      Cells[cell] = new TLedDigit(this, LedCellOffset(cell, DigitCount), Bordered, DigitBitmaps[picture]);
    } else if (ShownDigit[cell] != picture) {
      Cells[cell]->SetBitmap(DigitBitmaps[picture]);
      changedCells_ |= static_cast<std::uint16_t>(1u << cell);
    }
    ShownDigit[cell] = picture;
  }
}

void TLedCounter::DrawBorder(HDC dc) const {
  // Lines end before their last point, as LineTo draws them.
  const int right = kLedCellWidth * DigitCount + 1;
  ScopedPen grey(CreatePen(PS_SOLID, 1, ReliefGrey()));
  ScopedSelect selection(dc, grey.get());
  MoveToEx(dc, 0, 0, nullptr);
  LineTo(dc, right, 0);
  MoveToEx(dc, 0, 0, nullptr);
  LineTo(dc, 0, 24);

  SelectObject(dc, ReliefWhitePen());
  MoveToEx(dc, 0, 24, nullptr);
  LineTo(dc, right, 24);
  MoveToEx(dc, right, 0, nullptr);
  LineTo(dc, right, 25);

  // Where the grey and the white lines meet.
  SetPixel(dc, right, 0, ReliefLightGrey());
  SetPixel(dc, 0, 24, ReliefLightGrey());
}

}  // namespace galemetr
