// The procedures on top of SystemProbe: version test, memory discovery, the heap search and the readings.
#pragma once

#include <cstdint>
#include <optional>

#include "sampling/monitor_view.h"
#include "sampling/resource_state.h"
#include "sampling/system_probe.h"

namespace galemetr {

// The one entry record shared by the heap walk and the per-sample block readings; FindUserHeaps sets its
// dwSize, and it keeps the last entry read.
inline GLOBALENTRY TheGlobalEntry;

// Sets IsWin31 for version 3.10 only; every other version takes the Windows 3.0 path. Also sets IsModernHost.
void DetectWindowsVersion(ResourceState& state, SystemProbe& probe);

// Sets BaseMemoryKB, ExtendedMemoryKB and SwapFileKB.
void DiscoverMemorySizes(ResourceState& state, SystemProbe& probe);

// Locates USER's menu heap and menu-string heap among the global heap's blocks; sets MenuHeapHandle,
// StringHeapHandle and HeapsFound, and tells the user when the two were not both found. Windows 3.1 only.
void FindUserHeaps(ResourceState& state, SystemProbe& probe, GLOBALENTRY& entry, MonitorView& view);

// Free global memory in whole KB, held at the largest signed 32-bit figure.
std::int32_t ReadFreeMemoryKB(SystemProbe& probe);

// The GDI and USER local heaps, the module looked up again at every call; nothing when not measured.
std::optional<HeapSpaces> ReadGdiHeap(SystemProbe& probe);
std::optional<HeapSpaces> ReadUserHeap(SystemProbe& probe);

// The size of the menu or string heap's block, read into the shared entry; after a failed read, the size
// the entry already held.
std::uint32_t ReadMenuBlockSize(const ResourceState& state, SystemProbe& probe, GLOBALENTRY& entry);
std::uint32_t ReadStringBlockSize(const ResourceState& state, SystemProbe& probe, GLOBALENTRY& entry);

}  // namespace galemetr
