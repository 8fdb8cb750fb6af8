// Where a window stands so that the whole of it lies in its monitor's work area.
#include "display/work_area_fit.h"

#include <algorithm>

namespace galemetr {

namespace {

// One axis: the window's start and length against the area's.
void FitSpan(int& start, int& end, int areaStart, int areaEnd) {
  const int length = std::min(end - start, areaEnd - areaStart);
  start = std::clamp(start, areaStart, areaEnd - length);
  end = start + length;
}

}  // namespace

ScreenRect FitInside(const ScreenRect& window, const ScreenRect& workArea) {
  ScreenRect fitted = window;
  FitSpan(fitted.left, fitted.right, workArea.left, workArea.right);
  FitSpan(fitted.top, fitted.bottom, workArea.top, workArea.bottom);
  return fitted;
}

}  // namespace galemetr
