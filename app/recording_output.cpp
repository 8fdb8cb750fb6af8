// --record FILE in the running monitor.
#include "app/recording_output.h"

#include <string>

#include "framework/standard_error.h"
#include "display/notification_icon_win.h"
#include "display/notification_text.h"
#include "framework/text_encoding.h"
#include "resources/resource_ids.h"

namespace galemetr {

RecordingFile::RecordingFile(const std::filesystem::path& file)
    : handle_(CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                          nullptr)) {}

RecordingFile::~RecordingFile() {
  if (Opened()) CloseHandle(handle_);
}

bool RecordingFile::Append(std::string_view text) {
  if (!Opened()) return false;
  DWORD written = 0;
  if (WriteFile(handle_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size()) {
    whole_ += written;
    return true;
  }
  // A full disk took part of the piece: cut it off again, so that the file ends after its last whole sample
  // (a piece may hold [process] sections, which a cut would leave half-written).
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(whole_);
  SetFilePointerEx(handle_, end, nullptr, FILE_BEGIN);
  SetEndOfFile(handle_);
  return false;
}

namespace {

// One line on standard error, one balloon where the icon is shown, and the item unchecked.
void SayStopped(HWND window, const std::wstring& line) {
  WriteStandardErrorLine(L"galemetr: " + line);
  if (!window) return;
  CheckRecordItem(window);
  if (!TheNotificationIcon.Shown()) return;
  BalloonText balloon;
  balloon.Title.Append(L"Recording stopped");
  balloon.Text.Append(line);
  TheNotificationIcon.ShowBalloon(balloon);
}

}  // namespace

RecordingOutput::RecordingOutput(const std::filesystem::path& file, std::int32_t startFreeMemoryKB, HWND window)
    : path_(file), file_(file), startFreeMemoryKB_(startFreeMemoryKB), window_(window) {
  if (!file_.Opened()) {
    said_ = true;
    SayStopped(window_, L"the recording file " + path_.wstring() + L" cannot be made");
  }
}

void RecordingOutput::AfterSample(const ResourceState& state, SystemProbe& probe) {
  if (said_ || recorder_.AfterSample(state, probe, startFreeMemoryKB_)) return;
  said_ = true;
  SayStopped(window_, L"recording to " + path_.wstring() + L" stopped: " + WideFromUtf8(recorder_.Stopped()));
}

std::optional<RecordingOutput>& TheRecording() {
  static std::optional<RecordingOutput> recording;
  return recording;
}

bool IsRecording() { return TheRecording() && !TheRecording()->Stopped(); }

void CheckRecordItem(HWND window) {
  CheckMenuItem(GetSystemMenu(window, FALSE), CM_RECORD, MF_BYCOMMAND | (IsRecording() ? MF_CHECKED : MF_UNCHECKED));
}

}  // namespace galemetr
