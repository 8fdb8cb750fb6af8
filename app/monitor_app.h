// TMonitorApp: the application object "GVT 1.3": start-up of the main window and the idle-time sampling.
#pragma once

#include <windows.h>

#include <optional>

#include "app/metrics_output.h"
#include "app/recording_output.h"
#include "display/history_state.h"
#include "display/monitor_view_win.h"
#include "framework/application.h"
#include "resources/resource_ids.h"
#include "sampling/resource_history.h"
#include "sampling/sampling_cycle.h"
#include "sampling/system_probe.h"

namespace galemetr {

// The ids and texts of the items the program appends to the main window's system menu, in menu order.
struct SystemMenuItem {
  UINT Id;
  const wchar_t* Text;
};
inline constexpr SystemMenuItem kSystemMenuItems[] = {
    {CM_ABOUT, L"About Gustvane GVT"}, {CM_HELP, L"Help"},          {CM_HISTORY, L"History"},
    {CM_OPTIONS, L"Options"},          {CM_QUIT, L"Quit "},  // with its trailing blank
};

// On a modern host only, before "Quit ".
inline constexpr SystemMenuItem kProcessesMenuItem = {CM_PROCESSES, L"&Processes..."};

// Appends a separator and the five items to the window's system menu and, on the machine the program runs on,
// "&Processes..." before "Quit " and a separator and "&Tray Icon", checked as the setting is (AddTrayIconItem,
// app/notification_area.cpp).
void ExtendSystemMenu(HWND window);
void AddTrayIconItem(HWND window);

// How far in the past LastRaiseTick starts, so that the first re-raise is due at the first idle call.
inline constexpr DWORD kInitialRaiseAgeMs = 2000;

class TMonitorApp : public TApplication {
 public:
  // The probe is the one every reading of the run goes through; it must outlive the application object.
  TMonitorApp(const wchar_t* name, HINSTANCE instance, HINSTANCE prevInstance, const wchar_t* cmdLine, int cmdShow,
              SystemProbe& probe);

  // The main window made and shown (minimised when StartIconic), topmost or not where floating is the topmost
  // state (FloatsAsTopmost), its system menu extended; Status -3 when it cannot be made. LastRaiseTick is set in every case.
  void InitInstance() override;
  // The main window object with its buttons and LED counters.
  void InitMainWindow() override;
  // The sampling cycle's idle work, and the metrics file renewed after each sample.
  void IdleAction() override;
  // The time until the sampling cycle next has something to do.
  DWORD IdleWaitMilliseconds() override;
  // --record FILE: set before Run.
  void RecordTo(const std::filesystem::path& file) { recordFile_ = file; }

 private:
  void ShowMainWindow();
  void ApplyFloatOnTop();

  SystemProbe& probe_;
  // Made once the main window exists; the loop runs only then.
  std::optional<WindowMonitorView> view_;
  std::optional<SamplingCycle> cycle_;
  // Only when the settings name a metrics folder; its file goes with the application object.
  std::optional<MetricsOutput> metrics_;
  // Only with --record FILE; the recording itself is TheRecording().
  std::filesystem::path recordFile_;
};

}  // namespace galemetr
