// A machine of today's answers to the memory operations of the probe, from its memory status alone.
#pragma once

#include <cstdint>

#include "sampling/system_probe.h"

namespace galemetr {

// Protected mode with paged virtual memory, which is what enhanced mode meant.
inline constexpr std::uint32_t WF_PMODE = 0x01;
inline constexpr std::uint32_t kHostWinFlags = WF_PMODE | WF_ENHANCED;
inline constexpr std::uint16_t kHostPageSize = 4096;

// The host has no conventional memory of its own: 640 KB below the first megabyte, as on every PC, and the
// physical memory above the first megabyte as extended memory, held so that their sum stays a positive signed
// 32-bit figure.
PlatformMemorySizes HostPlatformMemorySizes(std::uint64_t physicalBytes);

// The swap file is the part of the commit limit beyond physical memory, in pages of kHostPageSize.
void FillHostMemManInfo(std::uint64_t physicalBytes, std::uint64_t commitLimitBytes, MEMMANINFO& info);

}  // namespace galemetr
