// A machine of today's memory sizes and swap file, from physical memory and the commit limit.
#include "sampling/host_memory.h"

#include <algorithm>
#include <limits>

namespace galemetr {

namespace {

template <typename Narrow>
Narrow HeldAt(std::uint64_t value, Narrow largest) {
  return static_cast<Narrow>(std::min<std::uint64_t>(value, largest));
}

}  // namespace

PlatformMemorySizes HostPlatformMemorySizes(std::uint64_t physicalBytes) {
  constexpr std::uint32_t kLargestKB = std::numeric_limits<std::int32_t>::max();
  return {0, HeldAt<std::uint32_t>(physicalBytes >> 10, kLargestKB)};
}

void FillHostMemManInfo(std::uint64_t physicalBytes, std::uint64_t commitLimitBytes, MEMMANINFO& info) {
  // A commit limit below physical memory means no swap file. With 24 GB against 16 GB, the 8 GB
  // beyond make 2,097,152 pages.
  const std::uint64_t beyondPhysical = commitLimitBytes > physicalBytes ? commitLimitBytes - physicalBytes : 0;
  info.wPageSize = kHostPageSize;
  info.dwSwapFilePages =
      HeldAt<std::uint32_t>(beyondPhysical / kHostPageSize, std::numeric_limits<std::uint32_t>::max());
}

}  // namespace galemetr
