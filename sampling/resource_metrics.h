// The arithmetic that turns raw readings into amounts, percentages, the physical share and the alarm decision.
#pragma once

#include <cstdint>

#include "sampling/resource_state.h"

namespace galemetr {

struct MonitorSettings;

struct MemoryTotals {
  std::int32_t PhysicalMemoryKB;
  std::int32_t TotalMemoryKB;
  std::int16_t PhysicalPercent;
};

std::int32_t ComputeSwapFileKB(std::uint32_t swapFilePages, std::uint16_t pageSize);
MemoryTotals ComputeMemoryTotals(std::uint32_t baseMemoryKB, std::uint32_t extendedMemoryKB,
                                 std::int32_t swapFileKB);
std::int16_t ComputeMemoryPercent(std::int32_t freeMemoryKB, std::int32_t totalMemoryKB);
// A heap size of 0 stands for 65536.
std::int16_t ComputeHeapPercent(std::uint16_t freeBytes, std::uint16_t heapSize);
std::int32_t ComputeBlockRemaining(std::uint32_t blockSize);
std::int16_t ComputeBlockPercent(std::int32_t remaining);

// A bar shows at most 100 %; the main window's paint stores the lowered figure back.
constexpr std::int16_t ClampedForBar(std::int16_t percent) { return percent > 100 ? std::int16_t{100} : percent; }

// The free memory, in KB, below which the memory alarm stands: `Global Memory Alarm` is MB on the machine the
// program runs on (a value in KB could never warn a machine of today) and KB on a described Windows 3.x machine.
// In 64 bits, so 32767 MB is whole.
std::int64_t MemoryAlarmLimitKB(const ResourceState& state, std::int16_t globalMemoryAlarm);

bool IsOverThreshold(ResourceKind kind, const ResourceState& state, const MonitorSettings& settings);
bool EvaluateAlarm(const ResourceState& state, const MonitorSettings& settings);

}  // namespace galemetr
