// TMonitorWindow, the main window: its drawing resources, its class, its paint, and the two drawings that
// paint makes (the window's face and its icon), each drawn into any device context.
#pragma once

#include <windows.h>

#include "display/notification_icon_win.h"
#include "display/window_scale_win.h"
#include "framework/window.h"
#include "resources/resource_ids.h"
#include "sampling/resource_state.h"
#include "sampling/system_probe.h"
#include "settings/monitor_settings.h"

namespace galemetr {

class TMonitorWindow : public TWindow {
 public:
  // Runs the version test and loads the settings (everything version-dependent comes after), takes the first
  // free-memory reading, sets the attributes and makes the font and the pictures; sets ForceSample.
  TMonitorWindow(TWindow* parent, const wchar_t* title, SystemProbe& probe);
  // Releases the font and the pictures; the base then deletes the buttons and read-outs.
  ~TMonitorWindow() override;

  // The class every window of the program shares: light grey background, no class icon. Also starts the icon
  // at the first pose with no alarm and no heaps, and makes this the keyboard-handler window.
  void GetWindowClass(WNDCLASSW& windowClass) override;

  // The icon steps while minimised, otherwise the window's face; the first paint not minimised gives "Hist"
  // the focus, and every such paint refreshes the read-outs of the measured rows.
  void Paint(HDC dc, PAINTSTRUCT& paintInfo) override;

 protected:
  void SetupWindow() override;
  bool Respond(TMessage& message) override;

 private:
  // The five commands, from the buttons and from the system menu (app/monitor_commands.cpp).
  void CmAbout(TMessage& message);
  void CmHelp(TMessage& message);
  void CmHistory(TMessage& message);
  void CmOptions(TMessage& message);
  void CmQuit(TMessage& message);
  // On a modern host: the "GUI Objects by Process" window, from the system menu and a double-click on the GDI
  // or USER row.
  void CmProcesses(TMessage& message);
  void WMSysCommand(TMessage& message);
  void WMLButtonDblClk(TMessage& message);

  // The notification area (app/notification_area.cpp): the icon added when the setting and the machine want it,
  // the icon's clicks, the system menu's "&Tray Icon", and the icon added again for a shell made anew.
  void StartNotificationIcon();
  void WMNotificationIcon(TMessage& message);
  void CmTrayIcon(TMessage& message);
  // "&Record..." (app/recording_command.cpp): asks for a file with the Save As dialog and records into it, or
  // stops the recording when it is checked.
  void CmRecord(TMessage& message);
  void WMTaskbarCreated(TMessage& message);
  void WMEndSession(TMessage& message);
  void WMTimer(TMessage& message);
  void ShowFromNotificationArea();
  // The program's commands in a menu at the point (screen coordinates).
  void ShowCommandMenu(POINT at);
  // A window without an icon to come back from is never left hidden.
  void KeepWindowReachable();

  void WMSize(TMessage& message);
  void WMDpiChanged(TMessage& message);
  void WMGetFont(TMessage& message);
  void WMDestroy(TMessage& message);
  void WMColoursChanged(TMessage& message);
  // The rows' tooltips ask for their texts, and see the mouse (display/row_tooltips_win.cpp).
  void WMNotify(TMessage& message);
  void WMMouse(TMessage& message);
  void TakeFirstFocus();
  void RefreshReadouts();

  SystemProbe& probe_;

  static constexpr TResponse<TMonitorWindow> Responses[] = {
      {OnCommand(CM_ABOUT), &TMonitorWindow::CmAbout},
      {OnCommand(CM_HELP), &TMonitorWindow::CmHelp},
      {OnMessage(WM_SYSCOMMAND), &TMonitorWindow::WMSysCommand},
      {OnCommand(CM_HISTORY), &TMonitorWindow::CmHistory},
      {OnCommand(CM_OPTIONS), &TMonitorWindow::CmOptions},
      {OnCommand(CM_QUIT), &TMonitorWindow::CmQuit},
      {OnCommand(CM_PROCESSES), &TMonitorWindow::CmProcesses},
      {OnCommand(CM_RECORD), &TMonitorWindow::CmRecord},
      {OnMessage(WM_LBUTTONDBLCLK), &TMonitorWindow::WMLButtonDblClk},
      {OnMessage(WM_SIZE), &TMonitorWindow::WMSize},
      {OnMessage(WM_DPICHANGED), &TMonitorWindow::WMDpiChanged},
      {OnMessage(WM_GETFONT), &TMonitorWindow::WMGetFont},
      {OnMessage(WM_DESTROY), &TMonitorWindow::WMDestroy},
      {OnMessage(WM_SYSCOLORCHANGE), &TMonitorWindow::WMColoursChanged},
      {OnMessage(WM_SETTINGCHANGE), &TMonitorWindow::WMColoursChanged},
      {OnMessage(WM_NOTIFY), &TMonitorWindow::WMNotify},
      {OnMessage(kNotificationIconMessage), &TMonitorWindow::WMNotificationIcon},
      {OnMessage(WM_ENDSESSION), &TMonitorWindow::WMEndSession},
      {OnMessage(WM_TIMER), &TMonitorWindow::WMTimer},
      {OnMessage(WM_MOUSEMOVE), &TMonitorWindow::WMMouse},
      {OnMessage(WM_LBUTTONDOWN), &TMonitorWindow::WMMouse},
      {OnMessage(WM_LBUTTONUP), &TMonitorWindow::WMMouse},
      {OnMessage(WM_MBUTTONDOWN), &TMonitorWindow::WMMouse},
      {OnMessage(WM_MBUTTONUP), &TMonitorWindow::WMMouse},
      {OnMessage(WM_RBUTTONDOWN), &TMonitorWindow::WMMouse},
      {OnMessage(WM_RBUTTONUP), &TMonitorWindow::WMMouse},
  };

  // The face at the layout's size, for paints above factor 1.
  FaceBuffer faceBuffer_;
};

// The window's face: outer frame, the rows' bar frames, bars and bells, then the texts. Percentages above 100
// are stored back into the state as 100. `pictures` is a memory device context to copy the bell from. The pixel
// art goes into the face's art at the layout's size, the texts onto its target at its factor.
void DrawMainWindowFace(ScaledFace& face, HDC pictures, ResourceState& state, const MonitorSettings& settings);
// The same at the layout's size, straight into the device context.
void DrawMainWindowFace(HDC dc, HDC pictures, ResourceState& state, const MonitorSettings& settings);

// The icon's first two steps: the 36 x 36 logo in its pose, and the white bell over it while an alarm stands.
void DrawIconPoseAndBell(HDC dc, HDC pictures, const ResourceState& state);

// The 36 x 36 icon: the logo in its pose, the bell while an alarm stands, and the highest percentage on its
// resource's colour once the discovery has run. Draws in the device context's own font.
void DrawIconFace(HDC dc, HDC pictures, const ResourceState& state);

}  // namespace galemetr
