// --record FILE in the running monitor.
#include "app/recording_output.h"

#include <string>

#include "framework/standard_error.h"
#include "framework/text_encoding.h"

namespace galemetr {

RecordingFile::RecordingFile(const std::filesystem::path& file)
    : handle_(CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr)) {}

RecordingFile::~RecordingFile() {
  if (Opened()) CloseHandle(handle_);
}

bool RecordingFile::Append(std::string_view text) {
  if (!Opened()) return false;
  DWORD written = 0;
  return WriteFile(handle_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) != 0 &&
         written == text.size();
}

RecordingOutput::RecordingOutput(const std::filesystem::path& file, std::int32_t startFreeMemoryKB)
    : path_(file), file_(file), startFreeMemoryKB_(startFreeMemoryKB) {
  if (!file_.Opened()) {
    WriteStandardErrorLine(L"galemetr: the recording file " + path_.wstring() + L" cannot be made");
    said_ = true;
  }
}

void RecordingOutput::AfterSample(const ResourceState& state, SystemProbe& probe) {
  if (said_ || recorder_.AfterSample(state, probe, startFreeMemoryKB_)) return;
  said_ = true;
  WriteStandardErrorLine(L"galemetr: recording to " + path_.wstring() + L" stopped: " +
                         WideFromUtf8(recorder_.Stopped()));
}

}  // namespace galemetr
