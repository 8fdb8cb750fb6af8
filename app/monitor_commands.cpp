// The main window's five commands, reached by its buttons and by the items of its system menu, and on a
// modern host the processes' window.
#include <windowsx.h>

#include "app/help.h"
#include "display/history_state.h"
#include "display/history_window.h"
#include "display/monitor_window.h"
#include "display/process_window.h"
#include "framework/application.h"
#include "framework/controls.h"
#include "framework/dialog.h"
#include "resources/resource_ids.h"
#include "options/options_dialog_win.h"
#include "sampling/sampling_cycle.h"

namespace galemetr {

void TMonitorWindow::CmAbout(TMessage&) { Application->ExecDialog(new TDialog(this, GALEMETR_WIDE(IDD_ABOUT))); }

void TMonitorWindow::CmHelp(TMessage&) { ShowHelp(HWindow, HelpTopic::Contents); }

void TMonitorWindow::CmHistory(TMessage&) {
  if (HistoryOpen) {
    // Until its first paint the open window has no OK button: focus the window itself, never a button of an
    // earlier history window.
    SetFocus(HistoryOkButton ? HistoryOkButton->HWindow : HistoryWindow->HWindow);
    return;
  }
  HistoryWindow = new THistoryWindow(Application->MainWindow, L"Resource Usage History");
  // A window that cannot be made is deleted by MakeWindow; its destructor clears HistoryOpen.
  Application->MakeWindow(HistoryWindow);
}

void TMonitorWindow::CmOptions(TMessage&) { Application->ExecDialog(new TOptionsDialog(this, ShowOptionsHelp)); }

void TMonitorWindow::CmProcesses(TMessage&) {
  if (TheResourceState.IsModernHost != 0) ShowProcessWindow(this, probe_);
}

// The GDI and USER rows reach from the GDI row's top to the menu row's.
void TMonitorWindow::WMLButtonDblClk(TMessage& message) {
  // In the layout's pixels.
  const int y = GET_Y_LPARAM(message.LParam) / PixelScaleOf(HWindow);
  if (y >= RowTop(ResourceKind::Gdi) && y < RowTop(ResourceKind::Menu)) return CmProcesses(message);
  DefWndProc(message);
}

// Through WM_CLOSE, so that the Quit button, the system menu's "Quit " and its Close take one close path.
void TMonitorWindow::CmQuit(TMessage&) { SendMessageW(HWindow, WM_CLOSE, 0, 0); }

namespace {

// The commands of a machine of today: a described Windows 3.x machine has neither item, and a command sent
// there anyway goes where every other system command goes.
bool IsModernHostCommand(WPARAM command) {
  return command == CM_PROCESSES || command == CM_TRAY_ICON || command == CM_RECORD;
}

}  // namespace

void TMonitorWindow::WMSysCommand(TMessage& message) {
  if (IsModernHostCommand(message.WParam) && TheResourceState.IsModernHost == 0) return DefWndProc(message);
  // The whole parameter is compared: the system's own commands keep their default processing.
  switch (message.WParam) {
    case CM_ABOUT: return CmAbout(message);
    case CM_HELP: return CmHelp(message);
    case CM_HISTORY: return CmHistory(message);
    case CM_OPTIONS: return CmOptions(message);
    case CM_QUIT: return CmQuit(message);
    case CM_PROCESSES: return CmProcesses(message);
    case CM_TRAY_ICON: return CmTrayIcon(message);
    case CM_RECORD: return CmRecord(message);
    default: return DefWndProc(message);
  }
}

}  // namespace galemetr
