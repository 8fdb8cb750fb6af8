// TLedCounter: the LED read-out control, a row of digit cells showing a number or a clock time, repainting only
// the cells whose digit changed.
#pragma once

#include <windows.h>

#include <cstdint>

#include "display/led_digit.h"
#include "display/led_digits.h"
#include "framework/window.h"
#include "sampling/resource_state.h"

namespace galemetr {

class TLedCounter : public TWindow {
 public:
  // A child of the parent at (left, top) in its client pixels, with the digit count (8 in clock mode, at most
  // 10, at least 1), border, mode and initial value; loads its own eleven pictures and constructs its cells.
  TLedCounter(TWindow* parent, std::int16_t top, std::int16_t left, std::int16_t digitCount, Flag16 bordered,
              Flag16 clockMode, std::int32_t value);
  // Releases the pictures. The timer goes with the window.
  ~TLedCounter() override;

  // Shows a new value; only the cells whose picture changes are repainted.
  void SetValue(std::int32_t value);
  // Shows a dash in every cell instead of the value, until the next SetValue; only changed cells repaint.
  void ShowDashes();
  // Starts the counter's own timer (id 1), which adds 1 to the value every interval. False, and nothing
  // changes, for a count outside 1 to 60, before the window exists, or when the platform refuses.
  bool StartTimer(std::int16_t seconds);
  void StopTimer();

  // Draws the border of a bordered counter; with no device context given, into the window's own.
  void Paint(HDC dc, PAINTSTRUCT& paintInfo) override;

  // Answers a cell's paint message: paints that cell and every other cell whose picture changed since it was
  // last painted, in one device context of the counter's window, and validates them, so that a new value
  // reaches the screen in one paint rather than one per cell.
  void PaintChangedCells(const TLedDigit& asking);

  static constexpr UINT_PTR kTimerId = 1;

  HBITMAP DigitBitmaps[kLedPictureCount] = {};
  Flag16 TimerRunning = 0;
  Flag16 Bordered;
  Flag16 ClockMode;
  Flag16 CellsCreated = 0;
  // Set while the cells show dashes rather than the value.
  Flag16 Dashed = 0;
  std::int32_t Value;
  std::int32_t ClockTime = 0;
  TimeOfDay ClockParts;
  std::int16_t ShownDigit[kLedMaxDigits] = {};
  std::int16_t DigitCount;
  std::int16_t TimerSeconds = 0;
  TLedDigit* Cells[kLedMaxDigits] = {};

 protected:
  bool Respond(TMessage& message) override;
  // WM_TIMER (any id): the value, and in clock mode the moment, one further.
  void Tick(TMessage& message);

 private:
  static constexpr TResponse<TLedCounter> Responses[] = {{OnMessage(WM_TIMER), &TLedCounter::Tick}};

  void SetClockTime(std::int32_t clockTime);
  void LoadPictures();
  void RefreshDigits();
  void DrawBorder(HDC dc) const;

  // Bit i: cell i was given a new picture that it has not painted yet.
  std::uint16_t changedCells_ = 0;
};

}  // namespace galemetr
