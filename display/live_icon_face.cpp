// What the live icon shows, as a value.
#include "display/live_icon_face.h"

#include "display/monitor_layout.h"

namespace galemetr {

namespace {

// The smallest face that keeps the logo beside the figure.
constexpr int kSmallestFaceWithPose = 32;

}  // namespace

LiveIconFace LiveIconFaceOf(const ResourceState& state, int size) {
  LiveIconFace face;
  face.FirstPose = state.LogoFrame != 0;
  face.Bell = state.AlarmActive != 0;
  if (state.DiscoveryPending != 0) return face;
  const IconFigure figure = HighestPercentage(state);
  face.FigureShown = true;
  face.Percent = figure.percent;
  face.ColourOf = figure.colourOf;
  if (size < kSmallestFaceWithPose) face.FirstPose = false;
  return face;
}

}  // namespace galemetr
