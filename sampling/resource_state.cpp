// The program-wide record of readings and flags, and its figures by resource.
#include "sampling/resource_state.h"

namespace galemetr {

// One shared record holds the latest figures, and the functions here map a resource kind to its
// field or measured flag, so callers can loop over the kinds instead of naming fields.
ResourceState TheResourceState;

std::int16_t& PercentOf(ResourceState& state, ResourceKind kind) {
  switch (kind) {
    case ResourceKind::Memory: return state.MemoryPercent;
    case ResourceKind::Gdi: return state.GdiPercent;
    case ResourceKind::User: return state.UserPercent;
    case ResourceKind::Menu: return state.MenuPercent;
    // String leaves the switch for the final return, so the reference is bound on every path, even
    // for a value outside the enumeration.
    case ResourceKind::String: break;
  }
  return state.StringPercent;
}

std::int16_t PercentOf(const ResourceState& state, ResourceKind kind) {
  // Casting const away is harmless here: the overload only selects a field, and its value is
  // returned as a copy.
  return PercentOf(const_cast<ResourceState&>(state), kind);
}

bool RowIsMeasured(ResourceKind kind, const ResourceState& state) {
  switch (kind) {
    case ResourceKind::Memory:
      return true;
    case ResourceKind::Gdi:
      return state.GdiMeasured != 0;
    case ResourceKind::User:
      return state.UserMeasured != 0;
    case ResourceKind::Menu:
    case ResourceKind::String:
      return state.IsWin31 != 0 && state.HeapsFound != 0;
  }
  return false;
}

// The unit depends on the kind: KB for memory, bytes for the others.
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

}  // namespace galemetr
