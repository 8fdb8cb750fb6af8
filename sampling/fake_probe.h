// A SystemProbe that answers from a described Windows 3.x machine, for tests and for scenario runs.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sampling/gui_object_limit.h"
#include "sampling/system_probe.h"

namespace galemetr {

inline constexpr Handle16 kFakeUserModule = 0x0117;
inline constexpr Handle16 kFakeGdiModule = 0x0127;

// One entry of the global heap list and the bytes a lock of it gives. On the platform a locked block holds
// all dwBlockSize bytes; here `bytes` may be shorter, to show that nothing past them is read.
struct FakeBlock {
  Handle16 hBlock = 0;
  std::uint32_t dwBlockSize = 0;
  Flag16 wHeapPresent = 0;
  Handle16 hOwner = 0;
  std::uint16_t wType = 0;
  std::vector<std::uint8_t> bytes;
  bool lockable = true;
};

struct FakeModule {
  std::string name;  // matched without regard to case, as the platform does
  Handle16 handle = 0;
};

// A block's size from a timeline step on; nothing makes ReadBlockEntry fail for that block.
struct FakeBlockSize {
  Handle16 hBlock = 0;
  std::optional<std::uint32_t> size;
};

// A process of a described machine of today, by its place in FakeHost::processes: its counts from a step on,
// or nothing where it ends at that step.
struct FakeProcessCounts {
  std::size_t process = 0;
  std::optional<GuiObjectCounts> objects;
};

// The readings of one step of the timeline. Heaps without a figure are not measured.
struct FakeStep {
  std::uint64_t freeBytes = 0;
  std::optional<HeapSpaces> gdi = HeapSpaces{};
  std::optional<HeapSpaces> user = HeapSpaces{};
  // Blocks not named keep the size of the latest earlier step that names them, else their dwBlockSize.
  std::vector<FakeBlockSize> blockSizes;
  // How many free-memory readings the step lasts.
  std::uint32_t repeat = 1;
  // On a described machine of today: the session's GUI objects (nothing: the platform refuses the session's
  // count), and the processes that start, change or end at this step; the others stay as they were.
  std::optional<GuiObjectCounts> sessionObjects{};
  std::vector<FakeProcessCounts> processCounts{};
  // On a recorded machine: the tick count of the sample this step was, which its growth is measured on.
  std::optional<std::uint32_t> sampleTick{};
};

struct FakeProcess {
  std::string image;  // "leaky.exe"
  std::uint32_t id = 0;
  bool opens = true;  // false: the program may not open it, so its objects are not counted
};

// A described machine of today (Windows 10/11, or Wine when it cannot count GUI objects). Its memory figures
// are set in the FakeMachine as the host's probe would report them; these are the GUI objects.
struct FakeHost {
  // The memory status as its file gives it (the FakeMachine holds what the probe reports from it).
  HostMemoryTotals memory;
  bool countsGuiObjects = true;
  GuiObjectQuotas quotas;  // as the registry holds them; nothing where it names none
  // A process runs from the first step that gives its counts until a step ends it.
  std::vector<FakeProcess> processes;
};

// Fixed: the tick count stays where it is set. Running: it goes on from there with the host's clock, in the
// steps of the machine it describes: kDescribedTickStepMs on Windows 3.x, 1 ms on a machine of today.
enum class FakeClock { Fixed, Running };

// The tick count's step on Windows 3.x: its timer ran at 18.2 Hz.
inline constexpr std::uint32_t kDescribedTickStepMs = 55;

struct FakeMachine {
  std::uint16_t version = 0x0A03;
  std::optional<CmosBytes> cmos = CmosBytes{};  // nothing: the CMOS cannot be read
  PlatformMemorySizes platformMemory;
  std::uint32_t winFlags = 0;
  std::uint32_t swapFilePages = 0;
  std::uint16_t pageSize = 0;
  Handle16 userSegment = 0;
  std::vector<FakeModule> modules = {{"USER", kFakeUserModule}, {"GDI", kFakeGdiModule}};
  // The global heap list in walk order; its first entry is the head FirstGlobalBlock gives.
  std::vector<FakeBlock> globalHeap;
  // wcItems; when not given, the number of entries in the list.
  std::optional<std::uint16_t> globalItemCount;
  // Which NextGlobalBlock calls after FirstGlobalBlock fail, counted from 1. A failed call leaves the entry
  // and the walk where they were.
  std::vector<std::uint32_t> failingNextCalls;
  // Every ReadFreeSpace call after the first moves one step on; the last step holds. Heaps and block sizes
  // are read from the step the latest ReadFreeSpace reached (the first before any).
  std::vector<FakeStep> timeline;
  std::uint32_t tickCount = 0;
  FakeClock clock = FakeClock::Fixed;
  // Given for a machine of today: the probe answers as the host's does, GDI and USER against the limit that
  // bites, from the timeline's session and process counts.
  std::optional<FakeHost> host;
};

// Sets the CMOS bytes of base and extended memory, low byte first.
void SetCmosMemorySizes(CmosBytes& registers, std::uint16_t baseKB, std::uint16_t extendedKB);

class FakeProbe final : public SystemProbe {
 public:
  FakeProbe() = default;
  explicit FakeProbe(FakeMachine machine);

  // The machine may be changed between calls; the walk and the timeline keep their place.
  FakeMachine& Machine() { return machine_; }
  void SetTickCount(std::uint32_t ticks);

  // The log stays off until started, so that a long scenario run does not grow it.
  void StartCallLog() { logging_ = true; }
  // Each call as its name with its arguments: "LockBlock(0x0046)", "FindModule(USER)",
  // "ReadGlobalInfo(10)" with the record's dwSize, "ReadBlockEntry(0x0046,36)".
  const std::vector<std::string>& CallLog() const { return callLog_; }
  void ClearCallLog() { callLog_.clear(); }

  std::uint16_t ReadVersion() override;
  std::optional<CmosBytes> ReadCmos() override;
  PlatformMemorySizes ReadPlatformMemorySizes() override;
  std::uint32_t ReadWinFlags() override;
  void ReadMemManInfo(MEMMANINFO& info) override;
  void ReadSystemHeapInfo(SYSHEAPINFO& info) override;
  Handle16 FindModule(std::string_view name) override;
  void ReadGlobalInfo(GLOBALINFO& info) override;
  bool FirstGlobalBlock(GLOBALENTRY& entry) override;
  bool NextGlobalBlock(GLOBALENTRY& entry) override;
  std::optional<std::span<const std::uint8_t>> LockBlock(Handle16 block) override;
  void UnlockBlock(Handle16 block) override;
  std::uint64_t ReadFreeSpace() override;
  std::optional<HeapSpaces> ReadHeapSpaces(Handle16 module) override;
  void ReadBlockEntry(Handle16 block, GLOBALENTRY& entry) override;
  std::uint32_t ReadTickCount() override;
  std::uint32_t TickStepMs() override;
  bool IsModernHost() override { return machine_.host.has_value(); }
  const GuiLimitReport* LimitThatBites(ResourceKind kind) override;
  const GuiObjectHistory* GuiObjectOutlooks() override;
  std::uint32_t ReadSampleTick() override;
  std::optional<HostMemoryTotals> ReadHostMemoryTotals() override;
  const GuiObjectReadings* GuiObjectCounting() override;

 private:
  class HostCounting;
  // Made at the first GDI or USER reading of a described machine of today. It refers to the probe it is in, so
  // a probe moved or assigned starts its counting afresh.
  struct HostCountingSlot {
    std::unique_ptr<HostCounting> counting;
    HostCountingSlot();
    ~HostCountingSlot();
    HostCountingSlot(HostCountingSlot&&) noexcept;
    HostCountingSlot& operator=(HostCountingSlot&&) noexcept;
  };
  HostCounting& Counting();

  void Log(std::string_view operation);
  void Log(std::string_view operation, std::string_view arguments);
  const FakeBlock* FindBlock(Handle16 block) const;
  const FakeStep* CurrentStep() const;
  std::size_t CurrentStepIndex() const;
  std::optional<std::uint32_t> CurrentBlockSize(const FakeBlock& block) const;
  bool IsFailingNextCall() const;

  FakeMachine machine_;
  std::optional<std::size_t> walkPosition_;  // the entry the walk last gave
  std::uint32_t nextCallsSinceFirst_ = 0;
  std::uint64_t freeSpaceReads_ = 0;
  std::chrono::steady_clock::time_point clockStart_ = std::chrono::steady_clock::now();
  bool logging_ = false;
  std::vector<std::string> callLog_;
  HostCountingSlot hostCounting_;
};

}  // namespace galemetr
