// Each of the program's windows against an 800 x 600 desktop whose taskbar takes the bottom 30 pixels.
#include "display/work_area_fit.h"

#include <gtest/gtest.h>

namespace galemetr {
namespace {

TEST(WorkAreaFit, EachWindowLandsInsideAnEightHundredPixelDesktop) {
  const ScreenRect workArea{0, 0, 800, 570};
  struct Case {
    const char* name;
    ScreenRect window;
    ScreenRect landed;
  };
  const Case cases[] = {
      {"the main window at its place, inside", {100, 75, 456, 435}, {100, 75, 456, 435}},
      {"the processes' window 3 px past the right edge", {140, 140, 803, 540}, {137, 140, 800, 540}},
      {"at the right edge exactly", {137, 140, 800, 540}, {137, 140, 800, 540}},
      {"below the taskbar's top", {60, 300, 420, 600}, {60, 270, 420, 570}},
      {"before the left and top edges", {-20, -5, 300, 200}, {0, 0, 320, 205}},
      {"at twice the size: wider and taller than the area, cut to it", {200, 150, 1112, 820}, {0, 0, 800, 570}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FitInside(c.window, workArea), c.landed);
  }
  // A work area that does not start at 0 (a second monitor, a taskbar at the left).
  EXPECT_EQ(FitInside({1900, 100, 2300, 400}, {1920, 0, 2720, 570}), (ScreenRect{1920, 100, 2320, 400}));
}

}  // namespace
}  // namespace galemetr
