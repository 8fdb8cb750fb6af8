// The figure and unit the memory read-out shows.
#include "display/memory_readout.h"

namespace galemetr {

MemoryReadout MemoryReadoutFor(std::int32_t freeMemoryKB, bool isModernHost) {
  if (!isModernHost || freeMemoryKB <= kReadoutMaximum) return {freeMemoryKB, MemoryUnit::KB};
  const std::int32_t megabytes = freeMemoryKB / 1024;
  if (megabytes <= kReadoutMaximum) return {megabytes, MemoryUnit::MB};
  return {megabytes / 1024, MemoryUnit::GB};
}

std::wstring_view UnitMark(MemoryUnit unit) {
  switch (unit) {
    case MemoryUnit::MB:
      return L"MB";
    case MemoryUnit::GB:
      return L"GB";
    case MemoryUnit::KB:
      break;
  }
  return L"";
}

}  // namespace galemetr
