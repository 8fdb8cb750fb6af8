// The figures' arithmetic: swap file and memory totals, the percentages used and the alarm conditions.
#include "sampling/resource_metrics.h"

#include "settings/monitor_settings.h"

namespace galemetr {

namespace {

// A percentage used is 100 minus the whole percent free, taken with the low 16 bits of that quotient, so an
// out-of-range quotient gives the out-of-range percentage the 16-bit figures always gave.
std::int16_t PercentUsedFromPercentFree(std::int64_t percentFree) {
  return static_cast<std::int16_t>(100 - static_cast<std::int16_t>(percentFree));
}

// Any 32-bit figure times 100 fits in 64 bits, so a host's memory sizes cannot overflow it.
std::int64_t TimesHundred(std::int32_t value) { return static_cast<std::int64_t>(value) * 100; }

}  // namespace

std::int32_t ComputeSwapFileKB(std::uint32_t swapFilePages, std::uint16_t pageSize) {
  const std::uint32_t kbPerPage = pageSize / 1024u;
  return static_cast<std::int32_t>(swapFilePages * kbPerPage);
}

MemoryTotals ComputeMemoryTotals(std::uint32_t baseMemoryKB, std::uint32_t extendedMemoryKB,
                                 std::int32_t swapFileKB) {
  // Summed in 32 bits so that 32768 KB and more stay positive; smaller sums are those of 16-bit fields.
  const auto physicalKB = static_cast<std::int32_t>(baseMemoryKB + extendedMemoryKB);
  const auto totalKB =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(physicalKB) + static_cast<std::uint32_t>(swapFileKB));

  // With nothing measured there is nothing to tell apart: the whole bar counts as physical memory, and the
  // main window always gets a share between 0 and 100 to draw. The product is taken in 64 bits because a host
  // with 21 GB or more of physical memory would overflow it in 32.
  std::int16_t physicalPercent = 100;
  if (totalKB > 0) {
    physicalPercent = static_cast<std::int16_t>(TimesHundred(physicalKB) / totalKB);
  }
  return {physicalKB, totalKB, physicalPercent};
}

std::int16_t ComputeMemoryPercent(std::int32_t freeMemoryKB, std::int32_t totalMemoryKB) {
  // No total measured means nothing to draw as used; the main window needs a figure between 0 and 100.
  if (totalMemoryKB <= 0) {
    return 0;
  }
  // A host's free memory may reach the 32-bit maximum, so the product is taken in 64 bits.
  return PercentUsedFromPercentFree(TimesHundred(freeMemoryKB) / totalMemoryKB);
}

std::int16_t ComputeHeapPercent(std::uint16_t freeBytes, std::uint16_t heapSize) {
  const std::uint32_t free = freeBytes;
  const std::uint32_t size = heapSize == 0 ? 65536u : heapSize;
  return PercentUsedFromPercentFree((free * 100u) / size);
}

std::int32_t ComputeBlockRemaining(std::uint32_t blockSize) {
  // Measured against a full 64 KB segment: the block, whatever it holds, counts as used.
  return static_cast<std::int32_t>(65536u - blockSize);
}

std::int16_t ComputeBlockPercent(std::int32_t remaining) {
  // A product beyond 32 bits keeps its low bits, as the 32-bit figures did; only absurd block sizes reach it.
  const auto timesHundred = static_cast<std::int32_t>(static_cast<std::uint32_t>(remaining) * 100u);
  return PercentUsedFromPercentFree(timesHundred / 65536);
}

std::int64_t MemoryAlarmLimitKB(const ResourceState& state, std::int16_t globalMemoryAlarm) {
  const std::int64_t value = globalMemoryAlarm;
  return state.IsModernHost != 0 ? value * 1024 : value;
}

bool IsOverThreshold(ResourceKind kind, const ResourceState& state, const MonitorSettings& settings) {
  // On the host a row that cannot be measured holds no figure to compare: it never stands, whatever its
  // threshold. A described machine compares the 0 such a row holds, as it always did.
  if (state.IsModernHost != 0 && !RowIsMeasured(kind, state)) return false;
  switch (kind) {
    case ResourceKind::Memory:
      return state.FreeMemoryKB < MemoryAlarmLimitKB(state, settings.GlobalMemoryAlarm);
    case ResourceKind::Gdi:
      return state.GdiPercent > settings.GdiHeapAlarm || state.GdiFullSoon != 0;
    case ResourceKind::User:
      return state.UserPercent > settings.UserHeapAlarm || state.UserFullSoon != 0;
    case ResourceKind::Menu:
      return state.MenuPercent > settings.MenuHeapAlarm;
    case ResourceKind::String:
      return state.StringPercent > settings.StringHeapAlarm;
  }
  return false;
}

bool EvaluateAlarm(const ResourceState& state, const MonitorSettings& settings) {
  constexpr ResourceKind kTestOrder[] = {ResourceKind::Gdi, ResourceKind::User, ResourceKind::Memory,
                                         ResourceKind::Menu, ResourceKind::String};
  for (ResourceKind kind : kTestOrder) {
    if (IsOverThreshold(kind, state, settings)) {
      return true;
    }
  }
  return false;
}

}  // namespace galemetr
