// The version test, the memory discovery, the search for USER's menu and string heaps and the readings.
#include "sampling/probe_procedures.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <span>

#include "sampling/resource_metrics.h"

namespace galemetr {

namespace {

constexpr std::uint8_t kMajorVersion = 3;
constexpr std::uint8_t kMinorVersionWin31 = 10;

constexpr std::size_t kBaseMemoryLow = 0x15;
constexpr std::size_t kBaseMemoryHigh = 0x16;
constexpr std::size_t kExtendedMemoryLow = 0x17;
constexpr std::size_t kExtendedMemoryHigh = 0x18;

constexpr std::size_t kMaxHeapCandidates = 4;
// A menu or string heap lives in one segment; nothing beyond this much of a block is searched.
constexpr std::uint32_t kLargestScannedBlock = 32000;
// The scan stops this many bytes before the end of the block.
constexpr std::uint32_t kScanTail = 16;
constexpr std::uint16_t kMarked = 1;

using Signature = std::array<std::uint8_t, 4>;
constexpr Signature kSystemClassSignature = {'S', 'y', 's', 'C'};
constexpr Signature kMenuStringSignature = {'M', 'i', '&', 'n'};

constexpr char kHeapsNotFoundText[] = "Could not find Win 3.1 Heaps!";

struct HeapCandidates {
  std::array<GLOBALENTRY, kMaxHeapCandidates> entries{};
  std::size_t count = 0;
};

std::uint16_t CmosWord(const CmosBytes& registers, std::size_t low, std::size_t high) {
  return static_cast<std::uint16_t>(registers[high] * 256u + registers[low]);
}

void ReadMemorySizes(ResourceState& state, SystemProbe& probe) {
  if (const std::optional<CmosBytes> registers = probe.ReadCmos()) {
    state.BaseMemoryKB = CmosWord(*registers, kBaseMemoryLow, kBaseMemoryHigh);
    state.ExtendedMemoryKB = CmosWord(*registers, kExtendedMemoryLow, kExtendedMemoryHigh);
    return;
  }
  const PlatformMemorySizes sizes = probe.ReadPlatformMemorySizes();
  state.BaseMemoryKB = sizes.BaseKB;
  state.ExtendedMemoryKB = sizes.ExtendedKB;
}

// Walks the list after its head, keeping whole copies of the first four USER blocks that hold a local heap.
// A failed step uses up its repetition but does not end the walk.
HeapCandidates CollectHeapCandidates(SystemProbe& probe, GLOBALENTRY& entry, Handle16 userModule,
                                     std::uint16_t itemCount) {
  HeapCandidates candidates;
  for (std::uint32_t repetition = 1; repetition < itemCount; ++repetition) {
    if (!probe.NextGlobalBlock(entry)) continue;
    if (entry.hOwner != userModule || entry.wHeapPresent == 0) continue;
    candidates.entries[candidates.count++] = entry;
    if (candidates.count == kMaxHeapCandidates) break;
  }
  return candidates;
}

bool SignatureAt(std::span<const std::uint8_t> bytes, std::size_t offset, const Signature& signature) {
  return std::equal(signature.begin(), signature.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

// Looks at the offsets 0 to dwBlockSize - 17; at each, "SysC" excludes the block before "Mi&n" can make it
// the string heap. On the platform a locked block holds all dwBlockSize bytes; a probe that gives fewer is
// treated as having no signature in the bytes it does not give, so nothing past them is read.
void ScanCandidate(GLOBALENTRY& candidate, std::span<const std::uint8_t> bytes, Handle16& stringHeap) {
  if (candidate.dwBlockSize <= kScanTail) return;
  const std::uint32_t offsetLimit = candidate.dwBlockSize - kScanTail;
  for (std::uint32_t offset = 0; offset < offsetLimit; ++offset) {
    if (offset + kMenuStringSignature.size() > bytes.size()) return;
    if (SignatureAt(bytes, offset, kSystemClassSignature)) {
      candidate.wType = kMarked;
      return;
    }
    if (SignatureAt(bytes, offset, kMenuStringSignature)) {
      stringHeap = candidate.hBlock;
      candidate.wType = kMarked;
      return;
    }
  }
}

// A mark (wType) of 0 leaves the candidate free to become the menu heap; any other value excludes it.
void ExamineCandidate(SystemProbe& probe, GLOBALENTRY& candidate, Handle16 userSegment, Handle16& stringHeap) {
  const std::optional<std::span<const std::uint8_t>> bytes = probe.LockBlock(candidate.hBlock);
  if (bytes) {
    if (static_cast<Handle16>(candidate.hBlock + 1) == userSegment) candidate.wType = kMarked;
    if (candidate.wType == 0) {
      candidate.dwBlockSize = std::min(candidate.dwBlockSize, kLargestScannedBlock);
      ScanCandidate(candidate, *bytes, stringHeap);
    }
  }
  probe.UnlockBlock(candidate.hBlock);
}

Handle16 FirstUnmarkedCandidate(const HeapCandidates& candidates) {
  for (std::size_t index = 0; index < candidates.count; ++index) {
    if (candidates.entries[index].wType == 0) return candidates.entries[index].hBlock;
  }
  return 0;
}

std::uint32_t ReadBlockSize(SystemProbe& probe, Handle16 block, GLOBALENTRY& entry) {
  probe.ReadBlockEntry(block, entry);
  return entry.dwBlockSize;
}

}  // namespace

void DetectWindowsVersion(ResourceState& state, SystemProbe& probe) {
  state.IsWin31 = 0;
  state.IsModernHost = probe.IsModernHost() ? 1 : 0;
  const std::uint16_t version = probe.ReadVersion();
  const auto major = static_cast<std::uint8_t>(version & 0xFFu);
  const auto minor = static_cast<std::uint8_t>(version >> 8);
  if (major == kMajorVersion && minor == kMinorVersionWin31) state.IsWin31 = 1;
}

void DiscoverMemorySizes(ResourceState& state, SystemProbe& probe) {
  ReadMemorySizes(state, probe);
  const std::uint32_t flags = probe.ReadWinFlags();
  if (state.IsWin31 != 0 || (flags & WF_ENHANCED) != 0) {
    MEMMANINFO info;
    info.dwSize = kMemManInfoSize;
    probe.ReadMemManInfo(info);
    state.SwapFileKB = ComputeSwapFileKB(info.dwSwapFilePages, info.wPageSize);
  } else {
    state.SwapFileKB = 0;
  }
}

void FindUserHeaps(ResourceState& state, SystemProbe& probe, GLOBALENTRY& entry, MonitorView& view) {
  SYSHEAPINFO heapInfo;
  heapInfo.dwSize = kSysHeapInfoSize;
  probe.ReadSystemHeapInfo(heapInfo);
  const Handle16 userSegment = heapInfo.hUserSegment;
  const Handle16 userModule = probe.FindModule("USER");

  GLOBALINFO globalInfo;
  globalInfo.dwSize = kGlobalInfoSize;
  probe.ReadGlobalInfo(globalInfo);

  // The head of the list is never examined.
  entry.dwSize = kGlobalEntrySize;
  probe.FirstGlobalBlock(entry);
  HeapCandidates candidates = CollectHeapCandidates(probe, entry, userModule, globalInfo.wcItems);

  state.MenuHeapHandle = 0;
  state.StringHeapHandle = 0;
  for (std::size_t index = 0; index < candidates.count; ++index) {
    ExamineCandidate(probe, candidates.entries[index], userSegment, state.StringHeapHandle);
  }
  state.MenuHeapHandle = FirstUnmarkedCandidate(candidates);

  if (state.MenuHeapHandle != 0 && state.StringHeapHandle != 0) {
    state.HeapsFound = 1;
    return;
  }
  view.ShowErrorMessage(kHeapsNotFoundText, MessageIcon::Stop);
  state.HeapsFound = 0;
}

std::int32_t ReadFreeMemoryKB(SystemProbe& probe) {
  const std::uint64_t freeKB = probe.ReadFreeSpace() >> 10;
  constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
  return static_cast<std::int32_t>(std::min(freeKB, kLargest));
}

std::optional<HeapSpaces> ReadGdiHeap(SystemProbe& probe) { return probe.ReadHeapSpaces(probe.FindModule("GDI")); }

std::optional<HeapSpaces> ReadUserHeap(SystemProbe& probe) {
  return probe.ReadHeapSpaces(probe.FindModule("USER"));
}

std::uint32_t ReadMenuBlockSize(const ResourceState& state, SystemProbe& probe, GLOBALENTRY& entry) {
  return ReadBlockSize(probe, state.MenuHeapHandle, entry);
}

std::uint32_t ReadStringBlockSize(const ResourceState& state, SystemProbe& probe, GLOBALENTRY& entry) {
  return ReadBlockSize(probe, state.StringHeapHandle, entry);
}

}  // namespace galemetr
