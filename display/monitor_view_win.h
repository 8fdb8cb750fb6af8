// WindowMonitorView: the sampler's window-side interface realised over the main window.
#pragma once

#include "framework/window.h"
#include "sampling/monitor_view.h"

namespace galemetr {

class WindowMonitorView final : public MonitorView {
 public:
  // Over the application's main window. The platform window is looked up at every call, so the view may be
  // made before the window (or the application's MainWindow) exists.
  WindowMonitorView() = default;
  // Over a given window, for a window that is not the application's.
  explicit WindowMonitorView(TWindow& window) : window_(&window) {}

  // Invalidates the area with background erase. The icon's status area instead gives the window a new live
  // icon when what it shows has changed (the platform never asks a minimised window to paint), unless the
  // window is hidden in the notification area.
  void RepaintRect(const Rect16& area) override;
  // Shows the amount, except while minimised on the host (the restore's paint shows every read-out).
  void SetReadout(ResourceKind kind, std::int32_t amount) override;
  void Beep() override;
  bool IsMinimised() override;
  void Raise() override;
  void ShowErrorMessage(std::string_view text, MessageIcon icon) override;
  // The rows' tooltips follow the rows the sample measured; on the machine the program runs on, the
  // notification-area icon and the processes' window follow the sample.
  void SampleTaken(SystemProbe& probe) override;

 private:
  HWND Window() const;

  TWindow* window_ = nullptr;
};

}  // namespace galemetr
