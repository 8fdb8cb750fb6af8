// The main window's geometry and the drawing decisions its paint takes from the figures, free of Win32.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "display/placed_text.h"
#include "resources/resource_ids.h"
#include "sampling/rect16.h"
#include "sampling/resource_state.h"

namespace galemetr {

inline constexpr int kMainWindowLeft = 100;
inline constexpr int kMainWindowTop = 75;
inline constexpr int kMainWindowWidth = 350;

// Whole-window height, frame included: five rows on the 3.1 path, three on the 3.0 path.
constexpr int MainWindowHeight(bool isWin31) { return isWin31 ? 350 : 250; }
// The client area those sizes give under a Windows 3.x frame, which the window is sized to under any frame.
inline constexpr int kClientWidth = 348;
constexpr int MainClientHeight(bool isWin31) { return isWin31 ? 329 : 229; }
// The bottom line of the outer raised frame.
constexpr int OuterFrameBottom(bool isWin31) { return isWin31 ? 328 : 228; }
constexpr int ButtonTop(bool isWin31) { return isWin31 ? 288 : 190; }
// The number of resource rows (and LED read-outs) the window has.
constexpr int RowCount(bool isWin31) { return isWin31 ? 5 : 3; }

inline constexpr int kButtonWidth = 54;
inline constexpr int kButtonHeight = 24;

struct ButtonPlace {
  int id;
  std::wstring_view text;
  int left;
  bool isDefault;
};
// The five push buttons in creation order, which is also their keyboard order.
inline constexpr std::array<ButtonPlace, 5> kButtons = {{
    {CM_ABOUT, L"About", 16, false},
    {CM_HELP, L"Help", 81, false},
    {CM_HISTORY, L"Hist", 146, true},
    {CM_OPTIONS, L"Optns", 211, false},
    {CM_QUIT, L"Quit", 276, false},
}};

constexpr std::wstring_view RowLabel(ResourceKind kind) {
  constexpr std::wstring_view kLabels[kResourceKindCount] = {L"Memory", L"GDI Heap", L"User Heap", L"Menu Heap",
                                                             L"String Heap"};
  return kLabels[static_cast<int>(kind)];
}

// The column headings.
inline constexpr PlacedText kHeadings[] = {{L"Resource", 10, 8}, {L"Percent Used", 100, 8}, {L"Remaining", 262, 8}};

// Each row's scale, its y counted from the row's top: the marks under the bar's 0 %, 50 % and 100 % points
// (x 102, 177 and 252) and the labels under the marks.
inline constexpr PlacedText kRowScale[] = {{L"^", 98, 25},  {L"^", 173, 25}, {L"^", 248, 25},
                                           {L"0", 97, 33},  {L"50", 167, 33}, {L"100", 238, 33}};
// The row's label, its y counted from the row's top.
inline constexpr int kRowLabelX = 10;
inline constexpr int kRowLabelDown = 4;

// The mark of the memory read-out's unit (MB or GB on the machine the program runs on): under the read-out,
// flush with its right edge, on the line of the row's scale labels; clear of every frame for an 8 x 16 cell.
inline constexpr int kUnitMarkRight = 331;
inline constexpr int kUnitMarkDown = 33;
// The mark's area, repainted when the unit changes: two cells left of its right edge.
inline constexpr Rect16 kUnitMarkArea = {kUnitMarkRight - 16, 31 + kUnitMarkDown, kUnitMarkRight, 31 + kUnitMarkDown + 16};

// Width of a bar at p per cent: 1.5 pixels per per cent, the product taken in 16 bits and halved toward zero.
constexpr int BarWidth(std::int16_t percent) {
  const auto product = static_cast<std::int16_t>(3 * percent);
  return product / 2;
}

// Right edges (exclusive) of the memory bar's two tones: solid red up to physical memory's share, light red
// beyond it. Without a part beyond physical memory, the light red edge is absent and the red one is the bar's.
struct MemoryBarEdges {
  int redRight;
  std::optional<int> lightRedRight;
};
constexpr MemoryBarEdges MemoryBarRightEdges(std::int16_t memoryPercent, std::int16_t physicalPercent) {
  constexpr int kBarLeft = 102;
  if (memoryPercent > physicalPercent) {
    return {kBarLeft + BarWidth(physicalPercent), kBarLeft + BarWidth(memoryPercent)};
  }
  return {kBarLeft + BarWidth(memoryPercent), std::nullopt};
}

// The figure the icon shows: the highest percentage, the first resource in kind order keeping a tie; no kind
// when nothing is above 0 (the figure is then 0 on the default white background).
struct IconFigure {
  std::int16_t percent;
  std::optional<ResourceKind> colourOf;
};
IconFigure HighestPercentage(const ResourceState& state);

}  // namespace galemetr
