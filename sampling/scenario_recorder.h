// --record: what the program sees on a machine of today, written sample by sample as a scenario file that
// replays with the same figures (docs/scenario-format.md, "Recordings"). The scenario grammar is the one the
// replay reads; the file is whole after every sample, and only what changed is written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sampling/resource_state.h"
#include "sampling/system_probe.h"

namespace galemetr {

// Where the text goes: each piece appended in one write, so that a kill leaves whole lines.
class RecordingSink {
 public:
  virtual ~RecordingSink() = default;
  // False when the piece could not be written whole (a full disk, a folder gone).
  virtual bool Append(std::string_view text) = 0;
};

// The longest a recording runs: 7 days of samples by the machine's clock.
inline constexpr std::uint64_t kLongestRecordingMs = 7ull * 24 * 3600 * 1000;

class ScenarioRecorder {
 public:
  explicit ScenarioRecorder(RecordingSink& sink);

  // After each sample: the first writes the machine and the start's step (the free memory the window read
  // before it) as well. False once recording has stopped; Stopped() then says why.
  bool AfterSample(const ResourceState& state, SystemProbe& probe, std::int32_t startFreeMemoryKB);
  // Empty while recording; else "the recording reached 256 MB" or the like, for one line and one balloon.
  const std::string& Stopped() const { return stopped_; }
  std::uint64_t BytesWritten() const { return bytes_; }

 private:
  struct Recorded {
    std::uint32_t Id = 0;
    std::uint64_t Started = 0;
    std::string Label;
    std::uint32_t Gdi = 0;
    std::uint32_t User = 0;
    bool Seen = false;
  };

  void WriteHead(const ResourceState& state, SystemProbe& probe, std::int32_t startFreeMemoryKB);
  void WriteStep(const ResourceState& state, SystemProbe& probe);
  void AddProcesses(SystemProbe& probe);
  bool Stop(std::string why);
  bool Publish();

  RecordingSink& sink_;
  std::string piece_;     // what this sample appends, in one write
  std::string step_;      // the step's items
  std::string sections_;  // the [process] sections of processes first seen at this sample
  std::string head_;      // the start's step, written with the first sample
  bool started_ = false;
  bool sessionCounted_ = false;
  std::int32_t freeKB_ = 0;
  std::uint32_t sessionGdi_ = 0;
  std::uint32_t sessionUser_ = 0;
  std::uint32_t lastTick_ = 0;
  std::uint64_t recordedMs_ = 0;
  std::uint64_t steps_ = 0;
  std::uint64_t bytes_ = 0;
  std::size_t processesNamed_ = 0;
  std::vector<Recorded> running_;
  std::unordered_map<std::uint32_t, std::uint32_t> labelsOfId_;  // how many processes an id has named
  std::string stopped_;
};

}  // namespace galemetr
