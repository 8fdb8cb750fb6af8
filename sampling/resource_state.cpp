// The program-wide record of readings and flags.
#include "sampling/resource_state.h"

namespace galemetr {

ResourceState TheResourceState;

}  // namespace galemetr
