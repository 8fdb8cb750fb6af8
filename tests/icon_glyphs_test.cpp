// The small icons' figure font: every glyph tells itself apart, and the ink stands out from each patch.
#include <gtest/gtest.h>

#include <string>

#include "display/icon_glyphs.h"

namespace galemetr {
namespace {

int DifferingCells(const IconGlyph& a, const IconGlyph& b) {
  int differing = 0;
  for (int row = 0; row < kGlyphRows; ++row) {
    for (int column = 0; column < kGlyphColumns; ++column) differing += Inked(a, column, row) != Inked(b, column, row);
  }
  return differing;
}

// At 3 x 5 cells a glyph one cell away from another is misread at a glance; two cells is the least kept.
TEST(IconGlyphs, EveryGlyphDiffersFromEveryOtherInTwoCellsAtLeast) {
  const std::string characters = "0123456789%";
  for (char a : characters) {
    ASSERT_TRUE(GlyphOf(a).has_value()) << a;
    for (char b : characters) {
      if (a >= b) continue;
      EXPECT_GE(DifferingCells(*GlyphOf(a), *GlyphOf(b)), 2) << a << " and " << b;
    }
  }
  EXPECT_FALSE(GlyphOf('-').has_value());
}

TEST(IconGlyphs, FigureTextIsTheDecimalPercentage) {
  EXPECT_EQ(FigureText(0, true), "0%");
  EXPECT_EQ(FigureText(55, false), "55");
  EXPECT_EQ(FigureText(100, true), "100%");
  EXPECT_EQ(FigureText(150, false), "150");
}

TEST(IconGlyphs, InkIsLightOnTheDarkPatches) {
  struct Case {
    const char* name;
    Rgb patch;
    bool light;
  };
  const Case cases[] = {{"red", {255, 0, 0}, true},        {"green", {0, 255, 0}, false},
                        {"blue", {0, 0, 255}, true},        {"yellow", {255, 255, 0}, false},
                        {"magenta", {255, 0, 255}, true},   {"white", {255, 255, 255}, false}};
  for (const Case& c : cases) EXPECT_EQ(TakesLightInk(c.patch), c.light) << c.name;
}

}  // namespace
}  // namespace galemetr
