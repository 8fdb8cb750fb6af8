// --record FILE in the running monitor: the recorder's file, appended to after every sample.
#pragma once

#include <windows.h>

#include <filesystem>
#include <optional>

#include "sampling/resource_state.h"
#include "sampling/scenario_recorder.h"
#include "sampling/system_probe.h"

namespace galemetr {

// Each piece goes to the file in one WriteFile, so that a kill leaves whole lines; a short write (a full disk)
// fails the piece and is cut off again, and the parser leaves a last line without its line end out.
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
  std::uint64_t whole_ = 0;  // the bytes of the pieces written whole
};

inline constexpr wchar_t kRecordItemText[] = L"&Record...";

class RecordingOutput {
 public:
  // `startFreeMemoryKB` is the free memory read before the first sample to come: the main window's first reading
  // at start, the latest sample's when recording starts from the menu. `window` is the main window whose
  // "&Record..." item goes unchecked when recording stops, and whose notification icon says so; may be null.
  RecordingOutput(const std::filesystem::path& file, std::int32_t startFreeMemoryKB, HWND window);
  // After each sample; when recording stops, one line on standard error and one balloon say why.
  void AfterSample(const ResourceState& state, SystemProbe& probe);
  bool Stopped() const { return said_; }

 private:
  std::filesystem::path path_;
  RecordingFile file_;
  ScenarioRecorder recorder_{file_};
  std::int32_t startFreeMemoryKB_;
  HWND window_;
  bool said_ = false;
};

// The run's one recording: made by --record FILE or the "&Record..." item, renewed after every sample by the
// application, ended by the item or when it stops by itself.
std::optional<RecordingOutput>& TheRecording();
// Recording now, and not stopped.
bool IsRecording();
// The "&Record..." item of the window's system menu checked while recording.
void CheckRecordItem(HWND window);

}  // namespace galemetr
