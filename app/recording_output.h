// --record FILE in the running monitor: the recorder's file, appended to after every sample.
#pragma once

#include <windows.h>

#include <filesystem>

#include "sampling/resource_state.h"
#include "sampling/scenario_recorder.h"
#include "sampling/system_probe.h"

namespace galemetr {

// Each piece goes to the file in one WriteFile, so that a kill leaves whole lines; a short write (a full disk)
// fails the piece, and the parser leaves a last line without its line end out.
class RecordingFile final : public RecordingSink {
 public:
  // Made anew (an existing file is replaced); Opened() says whether it could be.
  explicit RecordingFile(const std::filesystem::path& file);
  ~RecordingFile() override;
  RecordingFile(const RecordingFile&) = delete;
  RecordingFile& operator=(const RecordingFile&) = delete;
  bool Opened() const { return handle_ != INVALID_HANDLE_VALUE; }
  bool Append(std::string_view text) override;

 private:
  HANDLE handle_;
};

class RecordingOutput {
 public:
  // `startFreeMemoryKB` is what the main window read before its first sample.
  RecordingOutput(const std::filesystem::path& file, std::int32_t startFreeMemoryKB);
  // After each sample; when recording stops, one line on standard error says why.
  void AfterSample(const ResourceState& state, SystemProbe& probe);

 private:
  std::filesystem::path path_;
  RecordingFile file_;
  ScenarioRecorder recorder_{file_};
  std::int32_t startFreeMemoryKB_;
  bool said_ = false;
};

}  // namespace galemetr
