// The main window's drawing decisions: bar widths, the two-tone memory bar, the icon's figure, the geometry.
#include <gtest/gtest.h>

#include "display/monitor_layout.h"
#include "sampling/resource_metrics.h"

namespace galemetr {
namespace {

// The bar starts at 102 and is three halves of the percentage wide, in whole numbers: 99 gives 297
// / 2 = 148 and ends at 250. Clamping works at the top only: -3 gives -9 / 2 = -4, truncated
// towards zero, and ends left of the start at 98.
TEST(MonitorLayout, BarRightEdgeForEachPercentage) {
  struct Case {
    std::int16_t percent;
    int rightEdge;
  };
  // 150 % is drawn as 100 %; 3 % is 4.5 pixels, truncated.
  const Case cases[] = {{0, 102}, {1, 103}, {3, 106}, {50, 177}, {99, 250}, {100, 252}, {150, 252}, {-3, 98}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.percent << " %");
    EXPECT_EQ(102 + BarWidth(ClampedForBar(c.percent)), c.rightEdge);
  }
}

// BarWidth does not clamp; a figure above 100 has to pass through ClampedForBar first.
TEST(MonitorLayout, BarWidthIsTakenIn16Bits) {
  // 3 x 11000 = 33000 does not fit 16 bits and wraps to -32536 before halving.
  EXPECT_EQ(BarWidth(11000), -16268);
}

// The red part ends at the physical share, 102 + 60 = 162 for 40 %, and the light red part at the
// full figure, 102 + 90 = 192 for 60 %. A figure equal to the physical share has no light red
// part.
TEST(MonitorLayout, MemoryBarBeyondPhysicalMemoryIsLightRed) {
  const MemoryBarEdges split = MemoryBarRightEdges(60, 40);
  EXPECT_EQ(split.redRight, 162);
  EXPECT_EQ(split.lightRedRight, 192);

  for (std::int16_t memory : {std::int16_t{40}, std::int16_t{25}}) {
    SCOPED_TRACE(testing::Message() << "memory " << memory << " % of physical 40 %");
    const MemoryBarEdges whole = MemoryBarRightEdges(memory, 40);
    EXPECT_EQ(whole.redRight, 102 + BarWidth(memory));
    EXPECT_FALSE(whole.lightRedRight.has_value());
  }
}

// The search starts from 0 and takes only a strictly higher figure, in the order memory, GDI,
// USER, menu, string. So zeros and negative figures leave no colour, and an equal later kind does
// not replace the first.
TEST(MonitorLayout, IconShowsTheHighestPercentageFirstKindKeepingATie) {
  struct Case {
    const char* name;
    std::int16_t memory, gdi, user, menu, string;
    std::int16_t figure;
    std::optional<ResourceKind> colour;
  };
  const Case cases[] = {
      {"GDI wins the tie with User", 40, 55, 55, 0, 0, 55, ResourceKind::Gdi},
      {"nothing above 0", 0, 0, 0, 0, 0, 0, std::nullopt},
      {"negative figures count as nothing", -20, -1, 0, 0, 0, 0, std::nullopt},
      {"string heap highest", 10, 20, 30, 40, 90, 90, ResourceKind::String},
      {"unclamped figure shown as stored", 150, 20, 30, 0, 0, 150, ResourceKind::Memory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResourceState state;
    state.MemoryPercent = c.memory;
    state.GdiPercent = c.gdi;
    state.UserPercent = c.user;
    state.MenuPercent = c.menu;
    state.StringPercent = c.string;
    const IconFigure figure = HighestPercentage(state);
    EXPECT_EQ(figure.percent, c.figure);
    EXPECT_EQ(figure.colourOf, c.colour);
  }
}

// The two layouts are not one shifted copy: height and frame differ by 100 pixels, but the
// button's top by 98.
TEST(MonitorLayout, WindowGeometryOnBothPaths) {
  EXPECT_EQ(MainWindowHeight(true), 350);
  EXPECT_EQ(MainWindowHeight(false), 250);
  EXPECT_EQ(OuterFrameBottom(true), 328);
  EXPECT_EQ(OuterFrameBottom(false), 228);
  EXPECT_EQ(ButtonTop(true), 288);
  EXPECT_EQ(ButtonTop(false), 190);
  EXPECT_EQ(RowCount(true), 5);
  EXPECT_EQ(RowCount(false), 3);
}

// Every field holds a different value, so two swapped fields cannot pass unnoticed. The
// enumerators have to count from 0 in this same order.
TEST(MonitorLayout, PercentAndRemainingFollowTheKindOrder) {
  ResourceState state;
  state.MemoryPercent = 1;
  state.GdiPercent = 2;
  state.UserPercent = 3;
  state.MenuPercent = 4;
  state.StringPercent = 5;
  state.FreeMemoryKB = 10;
  state.GdiFreeBytes = 20;
  state.UserFreeBytes = 30;
  state.MenuHeapRemaining = 40;
  state.StringHeapRemaining = 50;
  for (ResourceKind kind : kAllResourceKinds) {
    const int k = static_cast<int>(kind);
    EXPECT_EQ(PercentOf(state, kind), k + 1);
    EXPECT_EQ(RemainingOf(state, kind), 10 * (k + 1));
  }
}

}  // namespace
}  // namespace galemetr
