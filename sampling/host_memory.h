// A machine of today's answers to the memory operations of the probe, from its memory status alone.
#pragma once

#include <cstdint>

#include "sampling/system_probe.h"

namespace galemetr {

// Protected mode with paged virtual memory, which is what enhanced mode meant.
inline constexpr std::uint32_t WF_PMODE = 0x01;
inline constexpr std::uint32_t kHostWinFlags = WF_PMODE | WF_ENHANCED;
inline constexpr std::uint16_t kHostPageSize = 4096;

// The host's physical memory as the platform gives it, to the KB: all of it in one figure, held so that it stays
// a positive signed 32-bit figure. The 640 KB of base memory and the megabyte below extended memory are a
// Windows 3.x machine's CMOS arithmetic; a machine of today has no hole below 1 MB to leave out.
PlatformMemorySizes HostPlatformMemorySizes(std::uint64_t physicalBytes);

// The swap file is the part of the commit limit beyond physical memory, in pages of kHostPageSize.
void FillHostMemManInfo(std::uint64_t physicalBytes, std::uint64_t commitLimitBytes, MEMMANINFO& info);

}  // namespace galemetr
