// The history window's texts and legends: what it writes and where, free of Win32.
#pragma once

#include <string_view>

#include "display/placed_text.h"
#include "sampling/resource_state.h"

namespace galemetr {

// The carets under the x axis, the axis names and the percent scale.
inline constexpr PlacedText kHistoryFixedTexts[] = {
    {L"^", 35, 172},  {L"^", 95, 172},  {L"^", 155, 172}, {L"^", 215, 172}, {L"^", 275, 172}, {L"^", 335, 172},
    {L"Time", 173, 174}, {L"0-", 19, 163}, {L"20-", 11, 131}, {L"40-", 11, 99}, {L"60-", 11, 67}, {L"80-", 11, 35},
    {L"100-", 3, 3},     {L"Pct", 5, 178},
};

// Where a series writes its label and draws its legend line.
struct SeriesLegend {
  std::wstring_view label;
  int labelX;
  int labelY;
  int lineLeft;
  int lineY;
};

inline constexpr SeriesLegend kSeriesLegends[kResourceKindCount] = {
    {L"Memory", 50, 178, 110, 186}, {L"GDI", 50, 194, 110, 202}, {L"User", 50, 210, 110, 218},
    {L"Menu", 228, 194, 288, 202},  {L"String", 228, 210, 288, 218},
};

}  // namespace galemetr
