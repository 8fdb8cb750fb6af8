// A machine of today's memory sizes and swap file, from physical memory and the commit limit.
#include "sampling/host_memory.h"

#include <algorithm>
#include <limits>

namespace galemetr {

namespace {

// Turns 64-bit byte figures into 32-bit kilobyte and page counts, held at the largest value that
// fits and never going below 0.
constexpr std::uint32_t kBaseMemoryKB = 640;
constexpr std::uint64_t kFirstMegabyteKB = 1024;

template <typename Narrow>
Narrow HeldAt(std::uint64_t value, Narrow largest) {
  return static_cast<Narrow>(std::min<std::uint64_t>(value, largest));
}

}  // namespace

PlatformMemorySizes HostPlatformMemorySizes(std::uint64_t physicalBytes) {
  const std::uint64_t physicalKB = physicalBytes >> 10;
  const std::uint64_t extendedKB = physicalKB > kFirstMegabyteKB ? physicalKB - kFirstMegabyteKB : 0;
  constexpr std::uint32_t kLargestExtendedKB = std::numeric_limits<std::int32_t>::max() - kBaseMemoryKB;
  // For 16 GB, 16,777,216 KB less the first 1,024 gives 16,776,192 KB extended; the ceiling is
  // 2,147,483,007 KB.
  return {kBaseMemoryKB, HeldAt<std::uint32_t>(extendedKB, kLargestExtendedKB)};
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
