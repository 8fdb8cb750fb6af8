// The "&Record..." item: the standard Save As dialog names the file and recording starts; chosen again while
// checked, recording stops and the file stays as the last sample left it.
#include <windows.h>

#include <commdlg.h>

#include <array>

#include "app/recording_output.h"
#include "display/monitor_window.h"
#include "sampling/resource_state.h"

namespace galemetr {

namespace {

// The file the user names, with .scn added when no extension is typed; nothing when the dialog is cancelled.
std::optional<std::filesystem::path> AskForRecordingFile(HWND owner) {
  std::array<wchar_t, MAX_PATH> file{};
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = L"Scenario files (*.scn)\0*.scn\0All files (*.*)\0*.*\0";
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrTitle = L"Record to";
  dialog.lpstrDefExt = L"scn";
  dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
  if (!GetSaveFileNameW(&dialog)) return std::nullopt;
  return std::filesystem::path(file.data());
}

}  // namespace

void TMonitorWindow::CmRecord(TMessage&) {
  if (TheResourceState.IsModernHost == 0) return;
  if (IsRecording()) {
    TheRecording().reset();
  } else if (const std::optional<std::filesystem::path> file = AskForRecordingFile(HWindow)) {
    TheRecording().reset();
    // The latest sample's free memory stands for the start's reading; the next sample is the recording's first.
    TheRecording().emplace(*file, TheResourceState.FreeMemoryKB, HWindow);
  }
  CheckRecordItem(HWindow);
}

}  // namespace galemetr
