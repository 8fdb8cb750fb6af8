// What the live icon shows, as a value: two states with the same face give the same picture, so the icon is
// made and handed to the window only when the face changes.
#pragma once

#include <cstdint>
#include <optional>

#include "sampling/resource_state.h"

namespace galemetr {

struct LiveIconFace {
  bool FirstPose = false;
  bool Bell = false;
  // No figure until the discovery has run; the percentage and its colour then count for nothing.
  bool FigureShown = false;
  std::int16_t Percent = 0;
  // The resource whose colour the figure stands on; none (the default white) when nothing is above 0.
  std::optional<ResourceKind> ColourOf;
  friend constexpr bool operator==(const LiveIconFace&, const LiveIconFace&) = default;
};

// The face of an icon `size` pixels square: the pose by LogoFrame, the bell by AlarmActive, and once the
// discovery has run the highest percentage on its resource's colour. Below 32 pixels the figure, once there,
// fills the face and the pose is not shown.
LiveIconFace LiveIconFaceOf(const ResourceState& state, int size);

}  // namespace galemetr
