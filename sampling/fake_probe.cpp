// The described machine's answers to every probe operation, its walk, its timeline and its call log.
#include "sampling/fake_probe.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "sampling/gui_object_readings.h"
#include "sampling/gui_object_source.h"

namespace galemetr {

namespace {

// The low byte of each size sits at this index and the high byte at the next one;
// SetCmosMemorySizes relies on that pairing.
constexpr std::size_t kBaseMemoryLow = 0x15;
constexpr std::size_t kExtendedMemoryLow = 0x17;

// Folds only A to Z, so "gdi" matches "GDI" whatever the locale. The lengths are compared first
// because std::equal reads as many characters from `right` as `left` has and would otherwise run
// past its end.
bool SameModuleName(std::string_view left, std::string_view right) {
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  return left.size() == right.size() &&
         std::equal(left.begin(), left.end(), right.begin(), [&](char a, char b) { return lower(a) == lower(b); });
}

// Arguments written into stack buffers, so that a call made with the log off allocates nothing.
struct HandleText {
  // A 16-bit handle prints as "0x" and four digits, so 0x1F gives "0x001F"; with the terminator
  // that is 7 of the 8 characters.
  std::array<char, 8> text{};
  explicit HandleText(Handle16 handle) { std::snprintf(text.data(), text.size(), "0x%04X", unsigned{handle}); }
  // The view points into this object, so it must be used before the object dies; a temporary
  // passed straight to Log lives until that call has returned.
  std::string_view view() const { return text.data(); }
};

struct SizeText {
  // The largest 32-bit value, 4294967295, has ten digits, which with the terminator fits.
  std::array<char, 12> text{};
  explicit SizeText(std::uint32_t size) { std::snprintf(text.data(), text.size(), "%u", unsigned{size}); }
  std::string_view view() const { return text.data(); }
};

// The platform refuses a record whose dwSize is not the record's own.
bool HasSize(std::uint32_t given, std::uint32_t expected) { return given == expected; }

// The size is a separate argument because the heap walk reports the block's own size while
// ReadBlockEntry reports the one in force at the current step. The caller's dwSize is left as it
// was.
void FillEntry(const FakeBlock& block, std::uint32_t size, GLOBALENTRY& entry) {
  entry.hBlock = block.hBlock;
  entry.dwBlockSize = size;
  entry.wHeapPresent = block.wHeapPresent;
  entry.hOwner = block.hOwner;
  entry.wType = block.wType;
}

}  // namespace

// Splits each size into two bytes, low one first: 640 KB is 0x0280, so 0x80 goes to register 0x15
// and 0x02 to 0x16.
void SetCmosMemorySizes(CmosBytes& registers, std::uint16_t baseKB, std::uint16_t extendedKB) {
  registers[kBaseMemoryLow] = static_cast<std::uint8_t>(baseKB & 0xFFu);
  registers[kBaseMemoryLow + 1] = static_cast<std::uint8_t>(baseKB >> 8);
  registers[kExtendedMemoryLow] = static_cast<std::uint8_t>(extendedKB & 0xFFu);
  registers[kExtendedMemoryLow + 1] = static_cast<std::uint8_t>(extendedKB >> 8);
}

// The described session as a GuiObjectSource: the timeline's counts up to the step the probe has reached,
// kept as they change so that a pass looks at each step once and allocates nothing.
class FakeProbe::HostCounting final : public GuiObjectSource {
 public:
  // Needs a machine with a host, since Host() dereferences it. `probe_` is declared first and so
  // is set before Host() is used to size `running_`.
  explicit HostCounting(FakeProbe& probe)
      : probe_(probe), readings_(*this, probe), running_(Host().processes.size()) {
    // Room for every described process at once, so the pushes in CountProcesses never reallocate.
    pass_.reserve(running_.size());
  }

  // Brings the counts up to the probe's current step before any reading is taken from them;
  // Latest() skips this and so changes nothing.
  GuiObjectReadings& Readings() {
    CatchUp();
    return readings_;
  }
  const GuiObjectReadings& Latest() const { return readings_; }

  SessionGuiObjects CountSession() override {
    if (!Host().countsGuiObjects) return {GuiCountStatus::NotImplemented, {}};
    // Empty when the last applied step gave no session counts, which stands for a refused count.
    if (!session_) return {GuiCountStatus::Refused, {}};
    return {GuiCountStatus::Counted, *session_};
  }

  // A process's start is the step it started at, so an id given again later is another process.
  ProcessPass CountProcesses() override {
    if (!Host().countsGuiObjects) return {{}, GuiCountStatus::NotImplemented};
    pass_.clear();
    const std::vector<FakeProcess>& processes = Host().processes;
    for (std::size_t index = 0; index < processes.size(); ++index) {
      if (!running_[index]) continue;
      const bool opens = processes[index].opens;
      // A process that cannot be opened stays in the pass, with zero counts and `opens` false. The
      // start is the step index plus one, so a process present from step 0 has start 1 rather than
      // 0.
      pass_.push_back({processes[index].id, opens ? running_[index]->counts.Gdi : 0,
                       opens ? running_[index]->counts.User : 0, opens, running_[index]->startStep + 1});
    }
    return {pass_, GuiCountStatus::Counted};
  }

  GuiObjectQuotas ReadQuotas() override { return Host().quotas; }

  void ReadImageName(std::uint32_t processId, std::span<char> name) override {
    // Without room for the terminator nothing can be written, and `name.size() - 1` below would
    // wrap.
    if (name.empty()) return;
    // The answer stays an empty string when the id is unknown, not running or cannot be opened.
    name[0] = '\0';
    const std::vector<FakeProcess>& processes = Host().processes;
    for (std::size_t index = 0; index < processes.size(); ++index) {
      if (!running_[index] || processes[index].id != processId || !processes[index].opens) continue;
      // A long name is cut to leave room for the terminator: a buffer of 8 takes at most 7
      // characters.
      const std::size_t length = std::min(processes[index].image.size(), name.size() - 1);
      std::copy_n(processes[index].image.data(), length, name.data());
      name[length] = '\0';
    }
  }

 private:
  struct Running {
    GuiObjectCounts counts;
    std::size_t startStep = 0;
  };

  const FakeHost& Host() const { return *probe_.machine_.host; }

  // Applies, in order, the steps from `applied_` through the current one, so steps passed over
  // between two readings still count. With `applied_` at 2 and step 4 current, steps 2, 3 and 4
  // are applied and `applied_` becomes 5. The size test also covers an empty timeline, whose
  // current index is 0.
  void CatchUp() {
    const std::vector<FakeStep>& timeline = probe_.machine_.timeline;
    const std::size_t current = probe_.CurrentStepIndex();
    for (; applied_ < timeline.size() && applied_ <= current; ++applied_) {
      const FakeStep& step = timeline[applied_];
      // Replaced at every step, not carried over: a step without session counts clears the earlier
      // ones.
      session_ = step.sessionObjects;
      for (const FakeProcessCounts& change : step.processCounts) {
        if (change.process >= running_.size()) continue;
        std::optional<Running>& running = running_[change.process];
        // A change without counts means the process has ended; its next counts start it anew.
        if (!change.objects) {
          running.reset();
        } else if (running) {
          // Only the counts change here; keeping `startStep` is what marks it as the same process.
          running->counts = *change.objects;
        } else {
          running = Running{*change.objects, applied_};
        }
      }
    }
  }

  FakeProbe& probe_;
  GuiObjectReadings readings_;
  // Runs parallel to the host's process list, by index; an empty entry is a process that is not
  // running.
  std::vector<std::optional<Running>> running_;
  std::vector<ProcessGuiObjects> pass_;
  std::optional<GuiObjectCounts> session_;
  std::size_t applied_ = 0;  // the steps before this one are applied
};

// The slot's special members are defined here, where HostCounting is a complete type, because
// destroying the owned object needs that.
FakeProbe::HostCountingSlot::HostCountingSlot() = default;
FakeProbe::HostCountingSlot::~HostCountingSlot() = default;
// Takes nothing from the source on purpose: a HostCounting refers to the probe it was made for, so
// carrying it over would leave it reading the old one. The moved-to probe makes its own on demand
// and replays the timeline from step 0.
FakeProbe::HostCountingSlot::HostCountingSlot(HostCountingSlot&&) noexcept {}
FakeProbe::HostCountingSlot& FakeProbe::HostCountingSlot::operator=(HostCountingSlot&&) noexcept {
  // The target's counting followed the machine it had before the assignment, so it is dropped too.
  counting.reset();
  return *this;
}

// Made at the first host heap reading, not in the constructor. Call it only when the machine has a
// host.
FakeProbe::HostCounting& FakeProbe::Counting() {
  if (!hostCounting_.counting) hostCounting_.counting = std::make_unique<HostCounting>(*this);
  return *hostCounting_.counting;
}

FakeProbe::FakeProbe(FakeMachine machine) : machine_(std::move(machine)) {}

// Also restarts the running clock, so ReadTickCount continues from `ticks` and not from `ticks`
// plus the time already elapsed.
void FakeProbe::SetTickCount(std::uint32_t ticks) {
  machine_.tickCount = ticks;
  clockStart_ = std::chrono::steady_clock::now();
}

void FakeProbe::Log(std::string_view operation) {
  if (logging_) callLog_.emplace_back(operation);
}

void FakeProbe::Log(std::string_view operation, std::string_view arguments) {
  if (!logging_) return;
  std::string line(operation);
  line += '(';
  line += arguments;
  line += ')';
  callLog_.push_back(std::move(line));
}

const FakeBlock* FakeProbe::FindBlock(Handle16 block) const {
  for (const FakeBlock& candidate : machine_.globalHeap) {
    if (candidate.hBlock == block) return &candidate;
  }
  return nullptr;
}

// Turns the number of free space reads into a timeline index. With repeats 3 and 2, reads 1 to 3
// fall in step 0 and reads 4 and 5 in step 1; later reads stay on the last step. Before any read
// the first step applies. An empty timeline gives 0, which must not be used as an index.
std::size_t FakeProbe::CurrentStepIndex() const {
  std::uint64_t sample = freeSpaceReads_ == 0 ? 0 : freeSpaceReads_ - 1;
  for (std::size_t index = 0; index < machine_.timeline.size(); ++index) {
    // A repeat of 0 still lasts one sample.
    const std::uint64_t lasts = std::max<std::uint32_t>(machine_.timeline[index].repeat, 1);
    if (sample < lasts) return index;
    sample -= lasts;
  }
  return machine_.timeline.empty() ? 0 : machine_.timeline.size() - 1;
}

const FakeStep* FakeProbe::CurrentStep() const {
  if (machine_.timeline.empty()) return nullptr;
  return &machine_.timeline[CurrentStepIndex()];
}

// Searches back from the current step for the latest one that names the block, so a size holds
// until another step changes it. If none does, the heap's own size applies. A step may give no
// size, and that empty result is returned as it is.
std::optional<std::uint32_t> FakeProbe::CurrentBlockSize(const FakeBlock& block) const {
  if (machine_.timeline.empty()) return block.dwBlockSize;
  // Testing before decrementing lets the loop visit index 0 and stop without wrapping the unsigned
  // index.
  for (std::size_t index = CurrentStepIndex() + 1; index-- > 0;) {
    for (const FakeBlockSize& given : machine_.timeline[index].blockSizes) {
      if (given.hBlock == block.hBlock) return given.size;
    }
  }
  return block.dwBlockSize;
}

// Calls are numbered from 1, because NextGlobalBlock counts itself before asking.
bool FakeProbe::IsFailingNextCall() const {
  const auto& failing = machine_.failingNextCalls;
  return std::find(failing.begin(), failing.end(), nextCallsSinceFirst_) != failing.end();
}

std::uint16_t FakeProbe::ReadVersion() {
  Log("ReadVersion");
  return machine_.version;
}

std::optional<CmosBytes> FakeProbe::ReadCmos() {
  Log("ReadCmos");
  return machine_.cmos;
}

PlatformMemorySizes FakeProbe::ReadPlatformMemorySizes() {
  Log("ReadPlatformMemorySizes");
  return machine_.platformMemory;
}

std::uint32_t FakeProbe::ReadWinFlags() {
  Log("ReadWinFlags");
  return machine_.winFlags;
}

void FakeProbe::ReadMemManInfo(MEMMANINFO& info) {
  Log("ReadMemManInfo", SizeText(info.dwSize).view());
  // On a wrong size the record is left untouched and nothing is reported to the caller.
  if (!HasSize(info.dwSize, kMemManInfoSize)) return;
  info.dwSwapFilePages = machine_.swapFilePages;
  info.wPageSize = machine_.pageSize;
}

void FakeProbe::ReadSystemHeapInfo(SYSHEAPINFO& info) {
  Log("ReadSystemHeapInfo", SizeText(info.dwSize).view());
  if (!HasSize(info.dwSize, kSysHeapInfoSize)) return;
  info.hUserSegment = machine_.userSegment;
}

Handle16 FakeProbe::FindModule(std::string_view name) {
  Log("FindModule", name);
  for (const FakeModule& module : machine_.modules) {
    if (SameModuleName(module.name, name)) return module.handle;
  }
  return 0;
}

void FakeProbe::ReadGlobalInfo(GLOBALINFO& info) {
  Log("ReadGlobalInfo", SizeText(info.dwSize).view());
  if (!HasSize(info.dwSize, kGlobalInfoSize)) return;
  // A described count overrides the real number of blocks, so it may differ from what the walk
  // yields.
  info.wcItems = machine_.globalItemCount.value_or(static_cast<std::uint16_t>(machine_.globalHeap.size()));
}

bool FakeProbe::FirstGlobalBlock(GLOBALENTRY& entry) {
  Log("FirstGlobalBlock", SizeText(entry.dwSize).view());
  nextCallsSinceFirst_ = 0;
  // Cleared before the checks, so after a failed first call NextGlobalBlock has no walk to
  // continue and fails as well.
  walkPosition_.reset();
  if (!HasSize(entry.dwSize, kGlobalEntrySize) || machine_.globalHeap.empty()) return false;
  walkPosition_ = 0;
  FillEntry(machine_.globalHeap.front(), machine_.globalHeap.front().dwBlockSize, entry);
  return true;
}

bool FakeProbe::NextGlobalBlock(GLOBALENTRY& entry) {
  Log("NextGlobalBlock", SizeText(entry.dwSize).view());
  // Counted before the checks, so a refused call uses up a number too.
  ++nextCallsSinceFirst_;
  if (!HasSize(entry.dwSize, kGlobalEntrySize) || !walkPosition_ || IsFailingNextCall()) return false;
  const std::size_t next = *walkPosition_ + 1;
  if (next >= machine_.globalHeap.size()) return false;
  // Moves only on success. If call 2 is set to fail, call 3 returns the block that call 2 would
  // have given.
  walkPosition_ = next;
  FillEntry(machine_.globalHeap[next], machine_.globalHeap[next].dwBlockSize, entry);
  return true;
}

std::optional<std::span<const std::uint8_t>> FakeProbe::LockBlock(Handle16 block) {
  Log("LockBlock", HandleText(block).view());
  const FakeBlock* found = FindBlock(block);
  // A lockable block without bytes gives an empty span, which differs from the no-value answer for
  // a failed lock.
  if (found == nullptr || !found->lockable) return std::nullopt;
  return std::span<const std::uint8_t>(found->bytes);
}

void FakeProbe::UnlockBlock(Handle16 block) { Log("UnlockBlock", HandleText(block).view()); }

std::uint64_t FakeProbe::ReadFreeSpace() {
  Log("ReadFreeSpace");
  // This read is what advances the timeline, and it counts before the step is looked up; readings
  // made after it belong to the same sample. The count stops at its maximum, since wrapping to 0
  // would start the timeline again.
  if (freeSpaceReads_ < UINT64_MAX) ++freeSpaceReads_;
  const FakeStep* step = CurrentStep();
  return step == nullptr ? 0 : step->freeBytes;
}

// An unknown module gives an empty heap, as the platform's call does.
std::optional<HeapSpaces> FakeProbe::ReadHeapSpaces(Handle16 module) {
  // A reading of every sample: its argument is written out only while the log is on.
  if (logging_) Log("ReadHeapSpaces", HandleText(module).view());
  const FakeStep* step = CurrentStep();
  for (const FakeModule& known : machine_.modules) {
    if (known.handle != module) continue;
    const bool gdi = SameModuleName(known.name, "GDI");
    if (!gdi && !SameModuleName(known.name, "USER")) continue;
    // With a host, the spaces come from the object counts, not from the step's `gdi` and `user`
    // values.
    if (machine_.host) return Counting().Readings().Read(gdi ? GuiObjectKind::Gdi : GuiObjectKind::User);
    if (step == nullptr) return HeapSpaces{};
    return gdi ? step->gdi : step->user;
  }
  // With a host, a module other than GDI or USER has no reading at all.
  return machine_.host ? std::nullopt : std::optional<HeapSpaces>(HeapSpaces{});
}

// Uses Latest(), so asking neither creates the counting nor applies steps. Null until a host heap
// reading has been made, and for kinds other than Gdi and User.
const GuiLimitReport* FakeProbe::LimitThatBites(ResourceKind kind) {
  if (!machine_.host || !hostCounting_.counting || (kind != ResourceKind::Gdi && kind != ResourceKind::User)) {
    return nullptr;
  }
  return hostCounting_.counting->Latest().LatestReport(kind == ResourceKind::Gdi ? GuiObjectKind::Gdi
                                                                                 : GuiObjectKind::User);
}

const GuiObjectHistory* FakeProbe::GuiObjectOutlooks() {
  if (!machine_.host || !hostCounting_.counting) return nullptr;
  return &hostCounting_.counting->Latest().History();
}

std::uint32_t FakeProbe::ReadSampleTick() {
  const FakeStep* step = CurrentStep();
  return step && step->sampleTick ? *step->sampleTick : ReadTickCount();
}

std::optional<HostMemoryTotals> FakeProbe::ReadHostMemoryTotals() {
  if (!machine_.host) return std::nullopt;
  return machine_.host->memory;
}

const GuiObjectReadings* FakeProbe::GuiObjectCounting() {
  if (!machine_.host || !hostCounting_.counting) return nullptr;
  return &hostCounting_.counting->Latest();
}

void FakeProbe::ReadBlockEntry(Handle16 block, GLOBALENTRY& entry) {
  if (logging_) {
    std::string arguments(HandleText(block).view());
    arguments += ',';
    arguments += SizeText(entry.dwSize).view();
    Log("ReadBlockEntry", arguments);
  }
  const FakeBlock* found = FindBlock(block);
  if (found == nullptr || !HasSize(entry.dwSize, kGlobalEntrySize)) return;
  const std::optional<std::uint32_t> size = CurrentBlockSize(*found);
  // Without a size at this step the entry keeps what the caller put in it.
  if (size) FillEntry(*found, *size, entry);
}

std::uint32_t FakeProbe::ReadTickCount() {
  Log("ReadTickCount");
  if (machine_.clock == FakeClock::Fixed) return machine_.tickCount;
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                             clockStart_);
  const std::uint32_t step = TickStepMs();
  const auto steps = static_cast<std::uint32_t>(elapsed.count() / step);
  return machine_.tickCount + steps * step;
}

// A machine of today runs on the host's clock; the 55 ms step is a Windows 3.x machine's timer.
std::uint32_t FakeProbe::TickStepMs() {
  return machine_.clock == FakeClock::Running && !machine_.host ? kDescribedTickStepMs : 1;
}

}  // namespace galemetr
