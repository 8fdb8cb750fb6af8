// The drawing decisions the main window takes from the figures.
#include "display/monitor_layout.h"

namespace galemetr {

IconFigure HighestPercentage(const ResourceState& state) {
  IconFigure figure{0, std::nullopt};
  for (ResourceKind kind : kAllResourceKinds) {
    if (PercentOf(state, kind) > figure.percent) figure = {PercentOf(state, kind), kind};
  }
  return figure;
}

}  // namespace galemetr
