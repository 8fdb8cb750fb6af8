// The LED counter's logic, free of Win32: the digit count, the picture each cell shows in numeric and clock
// mode, the clock rule with its local-time conversion, and the geometry of the counter and its cells.
#pragma once

#include <array>
#include <cstdint>

namespace galemetr {

inline constexpr int kLedMaxDigits = 10;
inline constexpr int kLedClockDigits = 8;
// Pictures 0 to 9 are the digits, 10 the colon, 11 the dash of a figure that is not measured.
inline constexpr int kLedPictureCount = 12;
inline constexpr std::int16_t kLedColonPicture = 10;
inline constexpr std::int16_t kLedDashPicture = 11;
inline constexpr int kLedCellWidth = 13;
inline constexpr int kLedCellHeight = 23;
// A value below this counts seconds from midnight in clock mode.
inline constexpr std::int32_t kSecondsPerDay = 86400;
// Added to such a value: the zone offset of the run-time's default zone, five hours west.
inline constexpr std::int32_t kDefaultZoneOffsetSeconds = 18000;

struct TimeOfDay {
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  friend constexpr bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
};

// Converts a moment (seconds since 1 January 1970 00:00:00 UTC) into the local time of day.
using LocalTimeConversion = TimeOfDay (*)(std::int32_t clockTime);

// The run-time's local-time conversion (localtime), in whatever zone the process has. A moment it cannot
// convert (the Windows run-time refuses times before 1970) gives 00:00:00.
TimeOfDay RunTimeLocalTime(std::int32_t clockTime);

// The conversion clock mode uses: the run-time's. Tests pin a zone by replacing it.
extern LocalTimeConversion TheLocalTimeConversion;

// The time of day clock mode shows for a moment, through TheLocalTimeConversion.
TimeOfDay ClockPartsOf(std::int32_t clockTime);

// The clock rule: the value itself, except that a value below 86400 (signed) gets 18000 added, so that under
// the run-time's default zone it shows as the time of day it counts from midnight.
std::int32_t ClockTimeOf(std::int32_t value);

// The number of cells: 8 in clock mode; otherwise the requested count, at most 10 and at least 1 (a counter
// always shows its units digit).
std::int16_t LedDigitCount(std::int16_t requested, bool clockMode);

// The picture index (0 to 10) of every cell, index 0 the right-most; cells from digitCount on hold 0.
using LedPictures = std::array<std::int16_t, kLedMaxDigits>;

// Numeric mode: the value's low decimal digits with leading zeros; a negative value shows the digits of its
// magnitude. Clock mode: hh:mm:ss of the given time of day, the colons in cells 2 and 5.
LedPictures ChooseLedPictures(std::int32_t value, bool clockMode, const TimeOfDay& clock, std::int16_t digitCount);

// A dash in each of the digitCount cells, 0 in the cells beyond.
LedPictures DashedLedPictures(std::int16_t digitCount);

struct LedSize {
  int Width;
  int Height;
  friend constexpr bool operator==(const LedSize&, const LedSize&) = default;
};

// The counter window: 13 pixels per digit plus the border on both sides; 24 high, 26 with the border.
LedSize LedCounterSize(std::int16_t digitCount, bool bordered);

// The left that the counter gives cell i (0 the right-most) before the border: 13 x (d - 1 - i).
int LedCellOffset(int cell, std::int16_t digitCount);

struct LedPoint {
  int X;
  int Y;
  friend constexpr bool operator==(const LedPoint&, const LedPoint&) = default;
};

// Where a cell sits in its counter: the offset, moved one pixel right and down inside a border.
LedPoint LedCellOrigin(int offset, bool bordered);

}  // namespace galemetr
