// The drawing decisions the main window takes from the figures.
#include "display/monitor_layout.h"

namespace galemetr {

std::int16_t& PercentOf(ResourceState& state, ResourceKind kind) {
  switch (kind) {
    case ResourceKind::Memory: return state.MemoryPercent;
    case ResourceKind::Gdi: return state.GdiPercent;
    case ResourceKind::User: return state.UserPercent;
    case ResourceKind::Menu: return state.MenuPercent;
    case ResourceKind::String: break;
  }
  return state.StringPercent;
}

std::int16_t PercentOf(const ResourceState& state, ResourceKind kind) {
  return PercentOf(const_cast<ResourceState&>(state), kind);
}

std::int32_t RemainingOf(const ResourceState& state, ResourceKind kind) {
  switch (kind) {
    case ResourceKind::Memory: return state.FreeMemoryKB;
    case ResourceKind::Gdi: return state.GdiFreeBytes;
    case ResourceKind::User: return state.UserFreeBytes;
    case ResourceKind::Menu: return state.MenuHeapRemaining;
    case ResourceKind::String: break;
  }
  return state.StringHeapRemaining;
}

IconFigure HighestPercentage(const ResourceState& state) {
  IconFigure figure{0, std::nullopt};
  for (ResourceKind kind : kAllResourceKinds) {
    if (PercentOf(state, kind) > figure.percent) figure = {PercentOf(state, kind), kind};
  }
  return figure;
}

}  // namespace galemetr
