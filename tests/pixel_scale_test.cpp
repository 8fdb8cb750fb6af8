// The whole factor of a screen's DPI and the layout's rectangles at it.
#include <gtest/gtest.h>

#include "display/pixel_scale.h"

namespace galemetr {
namespace {

// Half up, never below 1; each edge where the factor changes, and one past it.
TEST(PixelScale, FactorIsTheDpiOver96RoundedHalfUpAndAtLeast1) {
  struct Case {
    int dpi;
    int factor;
  };
  const Case cases[] = {{0, 1},    {-96, 1},  {72, 1},   {96, 1},   {120, 1},  {143, 1},
                        {144, 2},  {168, 2},  {192, 2},  {239, 2},  {240, 3},  {288, 3},
                        {335, 3},  {336, 4},  {384, 4},  {480, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dpi << " DPI");
    EXPECT_EQ(ScaleForDpi(c.dpi), c.factor);
  }
}

TEST(PixelScale, RectanglesGrowFromTheOriginByTheFactor) {
  EXPECT_EQ(ScaledRect(Rect16{102, 51, 253, 72}, 1), (Rect16{102, 51, 253, 72}));
  EXPECT_EQ(ScaledRect(Rect16{102, 51, 253, 72}, 2), (Rect16{204, 102, 506, 144}));
  EXPECT_EQ(ScaledRect(Rect16{0, 0, 348, 329}, 3), (Rect16{0, 0, 1044, 987}));
}

}  // namespace
}  // namespace galemetr
