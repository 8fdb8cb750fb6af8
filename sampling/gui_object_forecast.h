// How fast a count of GUI objects grows, when it reaches its limit at that growth, and the words that say it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>


namespace galemetr {

enum class GuiObjectKind { Gdi, User };

// The samples a fit looks back over, and the fewest it forecasts from. At the default interval of 2 seconds a
// forecast comes 16 seconds after a process is first seen and looks back about a minute.
inline constexpr std::size_t kForecastSamples = 32;
inline constexpr std::size_t kFewestForecastSamples = 8;

// Growth below this (objects an hour) counts as flat: it would put the limit months away.
inline constexpr double kSlowestGrowthPerHour = 1.0;

// The alarm stands while a process or the session will reach its limit within this many seconds.
inline constexpr std::uint32_t kFullSoonSeconds = 15 * 60;

// The growth in objects an hour of a count sampled at `ticks` (milliseconds, oldest first, as the tick count
// gives them, so a wrap between two samples is harmless), or nothing: too few samples, flat or falling. The
// fit is the median of the slopes between samples a quarter of the window apart, so that a one-off jump (a
// window opened once, a spike of one sample) moves a third of the slopes at most and leaves the median
// where the steady samples put it.
std::optional<double> FitGrowthPerHour(std::span<const std::uint32_t> ticks, std::span<const std::uint32_t> counts);

// Seconds until `objects` reaches `limit` at `growthPerHour` (greater than 0), rounded up; 0 when it is there
// already. Held at the largest 32-bit count.
std::uint32_t SecondsToLimit(std::uint32_t objects, std::uint32_t limit, double growthPerHour);

// One kind of GUI object of one process or of the session: its latest count, its limit and, when it grows,
// how fast and how soon it is full.
struct GuiObjectOutlook {
  std::uint32_t Objects = 0;
  std::uint32_t Limit = 0;
  std::optional<double> GrowthPerHour;
  std::optional<std::uint32_t> SecondsToFull;  // given with GrowthPerHour
};

// Whether it reaches its limit within kFullSoonSeconds at its growth.
bool IsFullSoon(const GuiObjectOutlook& outlook);

// "about 55 min", "about 3 h", "about 2 days", "under a minute"; "now" at the limit. Ended with 0, cut to fit.
void DescribeTimeToFull(std::uint32_t seconds, std::span<char> text);

// "leaky.exe: 8,900 of 10,000 GDI objects, +1,200 an hour, full in about 55 min", or without a forecast
// "leaky.exe: 8,900 of 10,000 GDI objects". `who` is the image name or "Session". Ended with 0, cut to fit.
void DescribeOutlook(const char* who, const GuiObjectOutlook& outlook, GuiObjectKind kind, std::span<char> text);

// "leaky.exe will reach its GDI quota in about 12 min", or for the session "The session will reach its GDI
// limit in about 12 min". Empty when there is no forecast.
void DescribeFullSoon(const char* who, bool isSession, const GuiObjectOutlook& outlook, GuiObjectKind kind,
                      std::span<char> text);

// The session as the limit, in words: "The session's GDI objects reach 65,536 in about 40 min; most: leaky.exe,
// 7,180", "... reach 65,536 now; ..." at the limit, or without a forecast "The session holds 60,000 of 65,536 GDI
// objects; most: ...". `mostName` names the process holding the most of them, with its count; null for none.
void DescribeSessionLimit(const GuiObjectOutlook& session, const char* mostName, std::uint32_t mostObjects,
                          GuiObjectKind kind, std::span<char> text);

const char* GuiObjectKindName(GuiObjectKind kind);

}  // namespace galemetr
