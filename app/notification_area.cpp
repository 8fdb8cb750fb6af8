// The main window in the notification area: its icon added and taken away, its clicks, the system menu's
// "&Tray Icon", and the icon given again to a shell that has been made anew.
#include "app/monitor_app.h"

#include <windowsx.h>

#include "app/recording_output.h"
#include "display/live_icon_handover.h"
#include "display/monitor_window.h"
#include "display/notification_icon_win.h"
#include "framework/error_box.h"
#include "resources/resource_ids.h"
#include "sampling/resource_state.h"
#include "settings/monitor_settings.h"
#include "settings/settings_file.h"
#include "settings/settings_path.h"

namespace galemetr {

namespace {

// The notification area is the host's: a described Windows 3.x machine had none.
bool WantsNotificationIcon() { return TheResourceState.IsModernHost != 0 && TheMonitorSettings.TrayIcon != 0; }

void CheckTrayIconItem(HWND window) {
  CheckMenuItem(GetSystemMenu(window, FALSE), CM_TRAY_ICON,
                MF_BYCOMMAND | (TheMonitorSettings.TrayIcon != 0 ? MF_CHECKED : MF_UNCHECKED));
}

POINT CursorPlace() {
  POINT at{};
  GetCursorPos(&at);
  return at;
}

// Version 4 gives the icon's place in wParam: by the keyboard the pointer may be anywhere.
POINT AnchorOf(const TMessage& message) {
  return {GET_X_LPARAM(message.WParam), GET_Y_LPARAM(message.WParam)};
}

}  // namespace

void TMonitorWindow::StartNotificationIcon() {
  if (WantsNotificationIcon()) TheNotificationIcon.Add(HWindow, TheResourceState);
}

// A window hidden in the notification area was given no new icons: it gets them before it shows.
void TMonitorWindow::KeepWindowReachable() {
  if (TheNotificationIcon.Shown() || IsWindowVisible(HWindow)) return;
  RefreshLiveIconWhenChanged(HWindow);
  ShowWindow(HWindow, SW_SHOWMINNOACTIVE);
}

// A shell of version 4 tells a selection and a context menu itself, from the mouse and the keyboard alike; the
// button messages come too. Showing the window twice does no harm, the menu twice would: the right button's
// message opens it only where the shell tells no context menu.
void TMonitorWindow::WMNotificationIcon(TMessage& message) {
  const bool told = TheNotificationIcon.TellsSelections();
  switch (LOWORD(message.LParam)) {
    case NIN_SELECT:
    case NIN_KEYSELECT:
    case WM_LBUTTONUP: return ShowFromNotificationArea();
    case WM_CONTEXTMENU: return ShowCommandMenu(told ? AnchorOf(message) : CursorPlace());
    case WM_RBUTTONUP:
      if (!told) ShowCommandMenu(CursorPlace());
      return;
    case WM_MOUSEMOVE: return TheNotificationIcon.PointerOver(TheResourceState);
    default: return;
  }
}

void TMonitorWindow::ShowFromNotificationArea() {
  RefreshLiveIconWhenChanged(HWindow);
  ShowWindow(HWindow, IsIconic(HWindow) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(HWindow);
}

// The program's five commands, with the ids of the buttons and the system menu, so that each route runs the same
// response.
void TMonitorWindow::ShowCommandMenu(POINT at) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  for (const SystemMenuItem& item : kSystemMenuItems) AppendMenuW(menu, MF_STRING, item.Id, item.Text);
  // The icon is the host's, and so is recording.
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING | (IsRecording() ? MF_CHECKED : MF_UNCHECKED), CM_RECORD, kRecordItemText);
  // Without being the foreground window first, the menu would not close when the user clicks elsewhere.
  SetForegroundWindow(HWindow);
  // The chosen command comes as WM_COMMAND, after the menu has closed.
  TheNotificationIcon.HoldTip();
  TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_BOTTOMALIGN, at.x, at.y, 0, HWindow, nullptr);
  TheNotificationIcon.ReleaseTip(TheResourceState);
  PostMessageW(HWindow, WM_NULL, 0, 0);
  DestroyMenu(menu);
}

void TMonitorWindow::CmTrayIcon(TMessage&) {
  TheMonitorSettings.TrayIcon = TheMonitorSettings.TrayIcon != 0 ? 0 : 1;
  // A save that could not be made is said, never shown as done; the switch stays in force for this run.
  const std::filesystem::path file = SettingsFilePath();
  const SaveResult saved = SaveTrayIconSetting(TheMonitorSettings, file);
  if (!saved) ShowErrorBox(HWindow, SaveFailureMessage(file, saved), MB_OK);
  CheckTrayIconItem(HWindow);
  if (WantsNotificationIcon()) {
    TheNotificationIcon.Add(HWindow, TheResourceState);
  } else {
    TheNotificationIcon.Remove();
  }
  KeepWindowReachable();
}

void TMonitorWindow::WMTaskbarCreated(TMessage&) {
  if (!WantsNotificationIcon()) return;
  TheNotificationIcon.Add(HWindow, TheResourceState);
  KeepWindowReachable();
}

// The notification area went away (the shell's process ended) and no new taskbar came: the window comes back,
// minimised, to the taskbar or, where there is none, to the screen, so that it can always be reached.
void TMonitorWindow::WMTimer(TMessage& message) {
  if (message.WParam != kShellGoneTimerId) return DefWndProc(message);
  KillTimer(HWindow, kShellGoneTimerId);
  if (TheNotificationIcon.LetGoOfAGoneShell()) KeepWindowReachable();
}

// The session ends without destroying the window: the icon goes now.
void TMonitorWindow::WMEndSession(TMessage& message) {
  if (message.WParam) TheNotificationIcon.Remove();
}

void AddTrayIconItem(HWND window) {
  HMENU systemMenu = GetSystemMenu(window, FALSE);
  AppendMenuW(systemMenu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(systemMenu, MF_STRING, CM_TRAY_ICON, L"&Tray Icon");
  CheckTrayIconItem(window);
  AppendMenuW(systemMenu, MF_STRING, CM_RECORD, kRecordItemText);
  CheckRecordItem(window);
}

}  // namespace galemetr
