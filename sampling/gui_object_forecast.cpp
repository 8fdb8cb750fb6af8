// The growth fit of a sampled count, the time to its limit, and the texts that name them.
#include "sampling/gui_object_forecast.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

#include "sampling/grouped_digits.h"

namespace galemetr {

namespace {

// Turns a window of sampled counts into a growth rate, the rate into seconds left before a limit,
// and both into short English texts. FitGrowthPerHour gives the rate that SecondsToLimit divides
// by, and a caller keeps the two results in a GuiObjectOutlook. The Describe functions and
// IsFullSoon read that outlook and compute no forecast of their own. The functions share no state
// and write text only into the caller's buffer.
constexpr double kMillisecondsPerHour = 3600.0 * 1000.0;

// Clamped before the cast, because converting a double beyond the 32-bit range is undefined.
std::uint32_t RoundedGrowth(double growthPerHour) {
  return static_cast<std::uint32_t>(
      std::min(std::round(growthPerHour), static_cast<double>(std::numeric_limits<std::uint32_t>::max())));
}

}  // namespace

std::optional<double> FitGrowthPerHour(std::span<const std::uint32_t> ticks, std::span<const std::uint32_t> counts) {
  // The cap also keeps the writes to slopes within its array. Both spans are read from their
  // newest ends, so a longer one loses its oldest entries.
  const std::size_t samples = std::min({ticks.size(), counts.size(), kForecastSamples});
  if (samples < kFewestForecastSamples) return std::nullopt;
  const std::size_t first = counts.size() - samples;
  const std::size_t firstTick = ticks.size() - samples;
  // 32 samples give a lag of 8 and 24 slopes; the fewest, 8, give a lag of 2 and 6 slopes.
  const std::size_t lag = samples / 4;
  std::array<double, kForecastSamples> slopes;
  std::size_t count = 0;
  for (std::size_t index = 0; index + lag < samples; ++index) {
    // Unsigned subtraction gives the right distance even when the tick count wrapped in between.
    const std::uint32_t elapsed = ticks[firstTick + index + lag] - ticks[firstTick + index];
    if (elapsed == 0) continue;  // two samples in one tick say nothing of a rate
    // Converted to double first, so a falling count gives a negative slope instead of a huge
    // unsigned one.
    const double change = static_cast<double>(counts[first + index + lag]) - counts[first + index];
    slopes[count++] = change / elapsed;
  }
  if (count == 0) return std::nullopt;
  const auto middle = slopes.begin() + count / 2;
  std::nth_element(slopes.begin(), middle, slopes.begin() + count);
  double median = *middle;
  // nth_element left nothing larger before middle, so the largest there is the lower of the two
  // middle slopes.
  if (count % 2 == 0) median = (median + *std::max_element(slopes.begin(), middle)) / 2;
  const double perHour = median * kMillisecondsPerHour;
  if (!(perHour >= kSlowestGrowthPerHour)) return std::nullopt;
  return perHour;
}

std::uint32_t SecondsToLimit(std::uint32_t objects, std::uint32_t limit, double growthPerHour) {
  // Also keeps the unsigned subtraction below from wrapping. With 8,900 of 10,000 at 1,200 an
  // hour, 1,100 * 3600 / 1,200 gives 3,300 seconds.
  if (objects >= limit) return 0;
  // Up, but not past a whole second that the rounding of the growth alone has crossed.
  const double seconds = std::ceil((limit - objects) * 3600.0 / growthPerHour - 1e-6);
  if (!(seconds < static_cast<double>(std::numeric_limits<std::uint32_t>::max()))) {
    return std::numeric_limits<std::uint32_t>::max();
  }
  return static_cast<std::uint32_t>(seconds);
}

// A count standing at its limit without growth has no forecast, so it is not full soon.
bool IsFullSoon(const GuiObjectOutlook& outlook) {
  return outlook.SecondsToFull && *outlook.SecondsToFull <= kFullSoonSeconds;
}

void DescribeTimeToFull(std::uint32_t seconds, std::span<char> text) {
  if (text.empty()) return;
  // Adding half a unit rounds to the nearest: 29 seconds give 0 minutes, 30 give 1.
  const std::uint32_t minutes = (seconds + 30) / 60;
  const std::uint32_t hours = (seconds + 1800) / 3600;
  if (seconds == 0) {
    std::snprintf(text.data(), text.size(), "now");
  } else if (minutes == 0) {
    std::snprintf(text.data(), text.size(), "under a minute");
  } else if (minutes < 120) {
    std::snprintf(text.data(), text.size(), "about %u min", static_cast<unsigned>(minutes));
  } else if (hours < 48) {
    std::snprintf(text.data(), text.size(), "about %u h", static_cast<unsigned>(hours));
  } else {
    std::snprintf(text.data(), text.size(), "about %u days", static_cast<unsigned>((seconds + 43200) / 86400));
  }
}

void DescribeOutlook(const char* who, const GuiObjectOutlook& outlook, GuiObjectKind kind, std::span<char> text) {
  if (text.empty()) return;
  char objects[16];
  char limit[16];
  WriteGrouped(outlook.Objects, objects, sizeof objects);
  WriteGrouped(outlook.Limit, limit, sizeof limit);
  const int length = std::snprintf(text.data(), text.size(), "%s: %s of %s %s objects", who, objects, limit,
                                   GuiObjectKindName(kind));
  // snprintf returns the uncut length, so this also stops when the first part was cut, and keeps
  // the remaining size below from wrapping.
  if (!outlook.GrowthPerHour || length < 0 || static_cast<std::size_t>(length) >= text.size()) return;
  char growth[16];
  char when[24];
  WriteGrouped(RoundedGrowth(*outlook.GrowthPerHour), growth, sizeof growth);
  DescribeTimeToFull(outlook.SecondsToFull.value_or(0), when);
  const char* full = outlook.SecondsToFull.value_or(0) == 0 ? "full " : "full in ";
  std::snprintf(text.data() + length, text.size() - length, ", +%s an hour, %s%s", growth, full, when);
}

void DescribeFullSoon(const char* who, bool isSession, const GuiObjectOutlook& outlook, GuiObjectKind kind,
                      std::span<char> text) {
  if (text.empty()) return;
  // Without a forecast the caller gets an empty text, not what the buffer held before.
  text[0] = '\0';
  if (!outlook.SecondsToFull) return;
  char when[24];
  DescribeTimeToFull(*outlook.SecondsToFull, when);
  const char* in = *outlook.SecondsToFull == 0 ? "" : "in ";
  if (isSession) {
    std::snprintf(text.data(), text.size(), "The session will reach its %s limit %s%s", GuiObjectKindName(kind),
                  in, when);
  } else {
    std::snprintf(text.data(), text.size(), "%s will reach its %s quota %s%s", who, GuiObjectKindName(kind), in,
                  when);
  }
}

void DescribeSessionLimit(const GuiObjectOutlook& session, const char* mostName, std::uint32_t mostObjects,
                          GuiObjectKind kind, std::span<char> text) {
  if (text.empty()) return;
  char objects[16];
  char limit[16];
  WriteGrouped(session.Objects, objects, sizeof objects);
  WriteGrouped(session.Limit, limit, sizeof limit);
  int length = 0;
  if (session.SecondsToFull) {
    char when[24];
    DescribeTimeToFull(*session.SecondsToFull, when);
    const char* in = *session.SecondsToFull == 0 ? "" : "in ";
    length = std::snprintf(text.data(), text.size(), "The session's %s objects reach %s %s%s",
                           GuiObjectKindName(kind), limit, in, when);
  } else {
    length = std::snprintf(text.data(), text.size(), "The session holds %s of %s %s objects", objects, limit,
                           GuiObjectKindName(kind));
  }
  if (!mostName || length < 0 || static_cast<std::size_t>(length) >= text.size()) return;
  char most[16];
  WriteGrouped(mostObjects, most, sizeof most);
  std::snprintf(text.data() + length, text.size() - length, "; most: %s, %s", mostName, most);
}

const char* GuiObjectKindName(GuiObjectKind kind) { return kind == GuiObjectKind::Gdi ? "GDI" : "USER"; }

}  // namespace galemetr
