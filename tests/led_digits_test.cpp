// Tests of the LED counter's portable logic: which picture each cell shows, the clock rule and the geometry.
#include "display/led_digits.h"

#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace galemetr {
namespace {

// The cells as read from left to right: digits, and ':' for the colon picture.
std::string Shown(const LedPictures& pictures, std::int16_t digitCount) {
  std::string text;
  // Cell 0 is the right-most one, so the walk runs downwards to give the text in reading order.
  for (int cell = digitCount - 1; cell >= 0; --cell) {
    // Pictures 0 to 9 become their digits. Any other picture but the colon gives a character that
    // is no digit, so the comparison with the expected text fails.
    text += pictures[cell] == kLedColonPicture ? ':' : static_cast<char>('0' + pictures[cell]);
  }
  return text;
}

// A local-time conversion pinned five hours west of UTC, the run-time's default zone.
TimeOfDay FiveHoursWest(std::int32_t clockTime) {
  // Widened before the subtraction, so that a time near the lowest 32-bit value does not overflow.
  // 21661 - 18000 = 3661, which is 01:01:01.
  const std::int64_t local = static_cast<std::int64_t>(clockTime) - kDefaultZoneOffsetSeconds;
  // The remainder of a negative number is negative in C++, so a day is added and the remainder
  // taken again: -3600 becomes 82800, or 23:00:00.
  const std::int64_t second = ((local % kSecondsPerDay) + kSecondsPerDay) % kSecondsPerDay;
  return {static_cast<int>(second / 3600), static_cast<int>(second / 60 % 60), static_cast<int>(second % 60)};
}

// Swaps the program-wide conversion for the life of the object and puts the earlier one back at
// the end of the scope, so that a test which fails half way does not leave its zone to the next
// one.
class PinnedZone {
 public:
  explicit PinnedZone(LocalTimeConversion conversion) : previous_(TheLocalTimeConversion) {
    TheLocalTimeConversion = conversion;
  }
  ~PinnedZone() { TheLocalTimeConversion = previous_; }

 private:
  LocalTimeConversion previous_;
};

TEST(LedDigits, NumericModeShowsTheLowDigitsWithLeadingZeros) {
  // Its magnitude, 2147483648, does not fit a signed 32-bit number, so plain negation would
  // overflow.
  constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();
  struct Case {
    const char* name;
    std::int32_t value;
    std::int16_t requestedDigits;
    std::string shown;
  };
  const Case cases[] = {
      {"0", 0, 5, "00000"},
      {"42", 42, 5, "00042"},
      {"99999", 99999, 5, "99999"},
      {"100000 keeps its low five digits", 100000, 5, "00000"},
      {"123456 keeps its low five digits", 123456, 5, "23456"},
      {"a negative value shows its magnitude's digits", -42, 5, "00042"},
      {"-123456 likewise keeps the low digits", -123456, 5, "23456"},
      {"the most negative value names only digit pictures", kInt32Min, 10, "2147483648"},
      {"12 requested digits give 10 cells", 1234567890, 12, "1234567890"},
      {"0 requested digits give one cell", 47, 0, "7"},
      {"-3 requested digits give one cell", 47, -3, "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The count is limited to 1 to 10 here, and the same figure goes to the choice and to the
    // reading back: 12 gives 10 cells, 0 and -3 give one.
    const std::int16_t cells = LedDigitCount(c.requestedDigits, false);
    const LedPictures pictures = ChooseLedPictures(c.value, false, {}, cells);
    EXPECT_EQ(Shown(pictures, cells), c.shown);
    for (int cell = cells; cell < kLedMaxDigits; ++cell) EXPECT_EQ(pictures[cell], 0) << "unused cell " << cell;
  }
}

TEST(LedDigits, ClockModeShowsHoursMinutesSecondsUnderThePinnedZone) {
  PinnedZone zone(&FiveHoursWest);
  struct Case {
    const char* name;
    std::int32_t value;
    std::int32_t clockTime;
    std::string shown;
  };
  // Below 86400, ClockTimeOf adds the zone's 18000 seconds, which the conversion takes off again:
  // 3661 becomes 21661 and shows 01:01:01. From 86400 on nothing is added, so 86400 - 18000 =
  // 68400 shows 19:00:00.
  const Case cases[] = {
      {"3661 seconds from midnight", 3661, 3661 + 18000, "01:01:01"},
      {"midnight", 0, 18000, "00:00:00"},
      {"the last second of the day", 86399, 86399 + 18000, "23:59:59"},
      {"86400 and above is a moment since 1970, shown as its local time", 86400, 86400, "19:00:00"},
      {"a negative value is below 86400 too", -3600, 14400, "23:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ClockTimeOf(c.value), c.clockTime);
    // The 5 is overridden by clock mode, which needs eight cells for two colons and six digits.
    const std::int16_t cells = LedDigitCount(5, true);
    EXPECT_EQ(cells, kLedClockDigits);
    EXPECT_EQ(Shown(ChooseLedPictures(c.value, true, ClockPartsOf(ClockTimeOf(c.value)), cells), cells), c.shown);
  }
}

// Each part gives the low two digits of its magnitude: 123 shows 23 and -45 shows 45. 60 is kept,
// not carried into the minutes.
TEST(LedDigits, ClockPicturesStayDigitsWhateverTheConversionGives) {
  const LedPictures pictures = ChooseLedPictures(0, true, {123, -45, 60}, kLedClockDigits);
  EXPECT_EQ(Shown(pictures, kLedClockDigits), "23:45:60");
}

#ifndef _WIN32
// The run-time's own conversion in the zone the program has always assumed by default (five hours west, no summer
// time): a value below 86400 shows as the time of day it counts.
TEST(LedDigits, RunTimeConversionInTheDefaultZone) {
  const char* previous = std::getenv("TZ");
  // Copied before setenv, which may invalidate the text getenv points to. Afterwards the pointer
  // only tells whether TZ was set at all.
  const std::string saved = previous ? previous : "";
  setenv("TZ", "EST5", 1);
  // Makes the run-time take up the new TZ; it is called again after the old value is back.
  tzset();
  // EXPECT rather than ASSERT, so that a failure still reaches the lines that restore the zone.
  EXPECT_EQ(RunTimeLocalTime(ClockTimeOf(3661)), (TimeOfDay{1, 1, 1}));
  EXPECT_EQ(RunTimeLocalTime(ClockTimeOf(0)), (TimeOfDay{0, 0, 0}));
  if (previous) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}
#endif

// A cell is 13 by 24 pixels and a border adds 2 each way: five cells give 65, or 67 with the
// border. The clock's eight give 104 + 2 = 106.
TEST(LedGeometry, CounterSizeForEachDigitCountAndBorder) {
  struct Case {
    const char* name;
    std::int16_t requestedDigits;
    bool clockMode;
    bool bordered;
    LedSize size;
  };
  const Case cases[] = {
      {"five digits bordered, as in the main window", 5, false, true, {67, 26}},
      {"five digits unbordered", 5, false, false, {65, 24}},
      {"12 requested, bordered", 12, false, true, {132, 26}},
      {"clock mode, bordered, whatever was requested", 3, true, true, {106, 26}},
      {"one digit unbordered", 1, false, false, {13, 24}},
      {"0 requested: one cell", 0, false, true, {15, 26}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LedCounterSize(LedDigitCount(c.requestedDigits, c.clockMode), c.bordered), c.size);
  }
}

// Cell 0 lies furthest right: with five cells it has four to its left, so it starts at 4 x 13 =
// 52, or 53 inside the border.
TEST(LedGeometry, CellLeftsFromTheRightMostCell) {
  struct Case {
    const char* name;
    bool bordered;
    int lefts[5];
    int top;
  };
  const Case cases[] = {
      {"bordered: one pixel in from the corner", true, {53, 40, 27, 14, 1}, 1},
      {"unbordered: the cells fill the window", false, {52, 39, 26, 13, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int cell = 0; cell < 5; ++cell) {
      EXPECT_EQ(LedCellOrigin(LedCellOffset(cell, 5), c.bordered), (LedPoint{c.lefts[cell], c.top})) << cell;
    }
  }
}

}  // namespace
}  // namespace galemetr
