// Reading a scenario file, the text description of a Windows 3.x machine or of a machine of today, into a
// FakeMachine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "sampling/fake_probe.h"

namespace galemetr {

// Limits that keep any input, however wrong, cheap to reject.
inline constexpr std::size_t kMaxScenarioFileBytes = 1024 * 1024;
inline constexpr std::size_t kMaxScenarioLines = 20000;
inline constexpr std::size_t kMaxScenarioLineLength = 4096;
inline constexpr std::size_t kMaxScenarioBlocks = 256;
inline constexpr std::size_t kMaxHeldBytesPerBlock = 65536;
inline constexpr std::size_t kMaxHeldBytesInAll = 4 * 1024 * 1024;
inline constexpr std::size_t kMaxScenarioModules = 16;
inline constexpr std::size_t kMaxFailingNextCalls = 256;
inline constexpr std::size_t kMaxTimelineSteps = 1000;
inline constexpr std::uint32_t kMaxStepRepeat = 10000;
// As many processes as the host's own count looks at in one pass.
inline constexpr std::size_t kMaxScenarioProcesses = 4096;
// A count of GUI objects never exceeds the session's table.
inline constexpr std::uint32_t kMaxScenarioObjects = 65536;
// A recording (a [host] with `recording = yes`, its first two lines) holds at most 7 days of samples at the
// shortest interval of 1 s, the start's step besides, in at most 256 MB.
inline constexpr std::size_t kMaxRecordingBytes = 256 * 1024 * 1024;
inline constexpr std::size_t kMaxRecordedSteps = 7 * 24 * 3600 + 1;
// A recorded step names every process that changed: up to kMaxScenarioProcesses items of at most 31 characters.
inline constexpr std::size_t kMaxRecordingLineLength = 32 * kMaxScenarioProcesses + 256;
inline constexpr std::size_t kMaxRecordingLines = kMaxRecordedSteps + 6 * kMaxScenarioProcesses + 16;

struct ScenarioError {
  std::string fileName;
  std::uint32_t line = 0;  // 0 when the problem is the file as a whole
  std::string problem;
  // "name, line 12: problem", or "name: problem" for the whole file.
  std::string Describe() const;
};

struct ScenarioResult {
  std::optional<FakeMachine> machine;  // nothing when the text was refused
  ScenarioError error;                 // why it was refused
};

ScenarioResult ParseScenario(std::string_view text, std::string_view fileName);
ScenarioResult LoadScenarioFile(const std::filesystem::path& file);

}  // namespace galemetr
