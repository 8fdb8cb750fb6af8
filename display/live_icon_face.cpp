// What the live icon shows, as a value.
#include "display/live_icon_face.h"

#include "display/monitor_layout.h"

namespace galemetr {

LiveIconFace LiveIconFaceOf(const ResourceState& state) {
  LiveIconFace face;
  face.FirstPose = state.LogoFrame != 0;
  face.Bell = state.AlarmActive != 0;
  if (state.DiscoveryPending != 0) return face;
  const IconFigure figure = HighestPercentage(state);
  face.FigureShown = true;
  face.Percent = figure.percent;
  face.ColourOf = figure.colourOf;
  return face;
}

}  // namespace galemetr
