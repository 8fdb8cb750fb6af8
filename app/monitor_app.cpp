// TMonitorApp: the application object "GVT 1.3": start-up of the main window and the idle-time sampling.
#include "app/monitor_app.h"

#include "display/compose_main_window.h"
#include "framework/window.h"
#include "metrics/metrics_folder.h"
#include "sampling/floating.h"
#include "sampling/probe_procedures.h"
#include "sampling/resource_history.h"
#include "sampling/resource_state.h"
#include "settings/monitor_settings.h"
#include "settings/settings_path.h"

namespace galemetr {

// Starts the main window and feeds samples to the metrics file and the recording. InitInstance
// makes the window, the view on it, then the cycle that draws through that view. Afterwards
// IdleAction advances the cycle and IdleWaitMilliseconds tells how long it can rest; both check
// cycle_, which stays empty when no window could be made. The sample figures live in the global
// TheResourceState, and the recording in TheRecording(), which the window's commands also start
// and end.
TMonitorApp::TMonitorApp(const wchar_t* name, HINSTANCE instance, HINSTANCE prevInstance, const wchar_t* cmdLine,
                         int cmdShow, SystemProbe& probe)
    : TApplication(name, instance, prevInstance, cmdLine, cmdShow),
      probe_(probe) {}

void TMonitorApp::InitInstance() {
  InitMainWindow();
  MainWindow = MakeWindow(MainWindow);
  if (!MainWindow) {
    Status = kStatusInvalidMainWindow;
  } else {
    view_.emplace(*MainWindow);
    // Needs view_ filled first, as dereferencing an empty optional is undefined.
    cycle_.emplace(SamplingCycle{TheResourceState, TheMonitorSettings, TheResourceHistory, probe_, *view_,
                                 TheGlobalEntry, OpenHistoryWindow});
    ShowMainWindow();
    if (FloatsAsTopmost(TheResourceState)) ApplyFloatOnTop();
    ExtendSystemMenu(MainWindow->HWindow);
    StartMetricsOutput(TheMetricsFolderChoice, metrics_);
    // The window has read free memory once; the first sample is still to come.
    if (!recordFile_.empty()) TheRecording().emplace(recordFile_, TheResourceState.FreeMemoryKB, MainWindow->HWindow);
    // ExtendSystemMenu set this item's check mark before the recording above existed, so it is set
    // again here.
    if (TheResourceState.IsModernHost != 0) CheckRecordItem(MainWindow->HWindow);
  }
  // DWORD arithmetic wraps: at tick 1500 this gives 4294966796, and 1500 minus that is again 2000.
  TheResourceState.LastRaiseTick = GetTickCount() - kInitialRaiseAgeMs;
}

void TMonitorApp::InitMainWindow() { MainWindow = ComposeMainWindow(Name, probe_); }

void TMonitorApp::IdleAction() {
  if (!cycle_) return;
  // An idle call may take no sample; comparing the count keeps the outputs from handling the same
  // sample twice.
  const std::uint64_t samplesBefore = TheResourceState.SamplesTaken;
  galemetr::IdleAction(*cycle_);
  if (TheResourceState.SamplesTaken == samplesBefore) return;
  if (metrics_) metrics_->AfterSample(TheResourceState, TheMonitorSettings, probe_);
  if (TheRecording()) TheRecording()->AfterSample(TheResourceState, probe_);
}

DWORD TMonitorApp::IdleWaitMilliseconds() { return cycle_ ? MillisecondsUntilNextDue(*cycle_) : INFINITE; }

void TMonitorApp::ShowMainWindow() {
  ShowWindow(MainWindow->HWindow, TheMonitorSettings.StartIconic ? SW_SHOWMINIMIZED : nCmdShow);
}

void TMonitorApp::ApplyFloatOnTop() {
  // Activation is not suppressed: the window comes up active, as it was just shown.
  SetWindowPos(MainWindow->HWindow, TheMonitorSettings.FloatOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE);
}

// The items go in before "&Processes...", whose insertion looks up CM_QUIT by its id.
void ExtendSystemMenu(HWND window) {
  HMENU systemMenu = GetSystemMenu(window, FALSE);
  AppendMenuW(systemMenu, MF_SEPARATOR, 0, nullptr);
  for (const SystemMenuItem& item : kSystemMenuItems) AppendMenuW(systemMenu, MF_STRING, item.Id, item.Text);
  if (TheResourceState.IsModernHost == 0) return;
  InsertMenuW(systemMenu, CM_QUIT, MF_BYCOMMAND | MF_STRING, CM_PROCESSES, kProcessesMenuItem.Text);
  AddTrayIconItem(window);
}

}  // namespace galemetr
