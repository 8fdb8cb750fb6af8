// The LED counter's logic, free of Win32: the digit count, the picture each cell shows in numeric and clock
// mode, the clock rule with its local-time conversion, and the geometry of the counter and its cells.
#include "display/led_digits.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace galemetr {

TimeOfDay RunTimeLocalTime(std::int32_t clockTime) {
  const std::time_t moment = clockTime;
  const std::tm* local = std::localtime(&moment);
  if (!local) return {};
  return {local->tm_hour, local->tm_min, local->tm_sec};
}

LocalTimeConversion TheLocalTimeConversion = &RunTimeLocalTime;

TimeOfDay ClockPartsOf(std::int32_t clockTime) { return TheLocalTimeConversion(clockTime); }

std::int32_t ClockTimeOf(std::int32_t value) {
  return value < kSecondsPerDay ? value + kDefaultZoneOffsetSeconds : value;
}

std::int16_t LedDigitCount(std::int16_t requested, bool clockMode) {
  if (clockMode) return kLedClockDigits;
  return std::clamp<std::int16_t>(requested, 1, kLedMaxDigits);
}

LedPictures ChooseLedPictures(std::int32_t value, bool clockMode, const TimeOfDay& clock, std::int16_t digitCount) {
  LedPictures pictures{};
  const int cells = std::clamp<int>(digitCount, 0, kLedMaxDigits);
  std::int32_t rest = value;
  for (int cell = 0; cell < cells; ++cell) {
    if (clockMode && (cell == 2 || cell == 5)) {
      pictures[cell] = kLedColonPicture;
      continue;
    }
    if (clockMode && cell == 0) rest = clock.Second;
    if (clockMode && cell == 3) rest = clock.Minute;
    if (clockMode && cell == 6) rest = clock.Hour;
    // Division truncates toward zero, so a negative value leaves remainders of -9 to 0: their magnitude is
    // the digit of the value's magnitude, and no picture index falls outside 0 to 9.
    pictures[cell] = static_cast<std::int16_t>(std::abs(rest % 10));
    rest /= 10;
  }
  return pictures;
}

LedPictures DashedLedPictures(std::int16_t digitCount) {
  LedPictures pictures{};
  const int cells = std::clamp<int>(digitCount, 0, kLedMaxDigits);
  for (int cell = 0; cell < cells; ++cell) pictures[cell] = kLedDashPicture;
  return pictures;
}

LedSize LedCounterSize(std::int16_t digitCount, bool bordered) {
  const int border = bordered ? 1 : 0;
  return {kLedCellWidth * digitCount + 2 * border, bordered ? 26 : 24};
}

int LedCellOffset(int cell, std::int16_t digitCount) { return kLedCellWidth * (digitCount - 1 - cell); }

LedPoint LedCellOrigin(int offset, bool bordered) {
  const int border = bordered ? 1 : 0;
  return {offset + border, border};
}

}  // namespace galemetr
