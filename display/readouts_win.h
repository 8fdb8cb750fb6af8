// The one way a figure reaches its LED read-out, for the sampler and for the main window's paint alike.
#pragma once

#include <cstdint>

#include "sampling/resource_state.h"

namespace galemetr {

// Gives the resource's read-out the amount, the memory amount as the figure of its unit on the machine the
// program runs on (TheResourceState.IsModernHost); there a change of that unit repaints the unit's mark, and a
// row that is not measured (RowIsMeasured) shows dashes whatever the amount. A described machine shows the
// amount as it is. Only changed digits repaint; a resource without a read-out is left alone.
void ShowReadout(ResourceKind kind, std::int32_t amount);

}  // namespace galemetr
