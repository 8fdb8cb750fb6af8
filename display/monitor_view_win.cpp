// WindowMonitorView: the sampler's window-side interface realised over the main window.
#include "display/monitor_view_win.h"

#include "display/process_window.h"

#include <string>

#include "display/live_icon_handover.h"
#include "display/main_window_state.h"
#include "display/notification_icon_win.h"
#include "display/readouts_win.h"
#include "display/row_accessible_win.h"
#include "display/row_tooltips_win.h"
#include "display/window_scale_win.h"
#include "framework/application.h"
#include "framework/error_box.h"
#include "framework/text_encoding.h"
#include "sampling/sampling_cycle.h"

namespace galemetr {

HWND WindowMonitorView::Window() const {
  const TWindow* window = window_ ? window_ : (Application ? Application->MainWindow : nullptr);
  return window ? window->HWindow : nullptr;
}

void WindowMonitorView::RepaintRect(const Rect16& area) {
  HWND window = Window();
  // Without a window, a null handle would invalidate every window of the desktop.
  if (!window) return;
  // Asked for while minimised only, when the platform never paints the client: the live icon shows it. A window
  // waiting in the notification area is hidden and shows its icons nowhere; they are made when it shows again.
  if (area == IconStatusRect) {
    if (IsWindowVisible(window)) RefreshLiveIconWhenChanged(window);
    return;
  }
  const RECT rect = ClientRectAt(area, PixelScaleOf(window));
  InvalidateRect(window, &rect, TRUE);
}

// Minimised on the host nobody sees the read-outs, and the restore's paint sets every one of them
// (TMonitorWindow::RefreshReadouts): a digit repainted now would cost a repaint request and show nothing.
void WindowMonitorView::SetReadout(ResourceKind kind, std::int32_t amount) {
  if (TheResourceState.IsModernHost == 0 || !IsMinimised()) ShowReadout(kind, amount);
}

void WindowMonitorView::Beep() { MessageBeep(0); }

bool WindowMonitorView::IsMinimised() {
  HWND window = Window();
  return window && IsIconic(window);
}

void WindowMonitorView::Raise() {
  SetWindowPos(Window(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// The rows' tooltips follow the rows the sample measured.
void WindowMonitorView::SampleTaken(SystemProbe& probe) {
  AttachRowTooltips(Window());
  // Shown and restored, the window still shows its icons: the caption's and the taskbar's. Each is made anew only
  // when its face changed, so that a window brought back from the notification area keeps the latest figure.
  HWND window = Window();
  if (window && IsWindowVisible(window) && !IsIconic(window)) RefreshLiveIconWhenChanged(window);
  if (TheResourceState.IsModernHost == 0) return;
  AnnounceAlarmOnsets(TheResourceState, TheMonitorSettings);
  TheNotificationIcon.ShowSample(TheResourceState, TheMonitorSettings, probe);
  RefreshProcessWindow();
}

void WindowMonitorView::ShowErrorMessage(std::string_view text, MessageIcon) {
  // The only icon the sampler asks for is the stop sign.
  ShowErrorBox(nullptr, WideFromUtf8(text), MB_OK | MB_ICONHAND);
}

}  // namespace galemetr
