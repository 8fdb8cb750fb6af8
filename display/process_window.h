// TProcessWindow, the "GUI Objects by Process" window of a modern host: the session and the processes with
// their GDI and USER objects, share of the quota, growth and time to the quota, refreshed at every sample.
#pragma once

#include <windows.h>

#include <vector>

#include "display/process_list.h"
#include "display/window_scale_win.h"
#include "framework/window.h"
#include "resources/resource_ids.h"
#include "sampling/system_probe.h"

namespace galemetr {

class TProcessWindow : public TWindow {
 public:
  // A top-level window owned by the parent, shown as soon as it is made, with a caption, system menu and
  // minimise box, of the class every window of the program shares (light grey). Sets the program-wide
  // ProcessWindow to it.
  TProcessWindow(TWindow* parent, SystemProbe& probe);
  ~TProcessWindow() override;

  void Paint(HDC dc, PAINTSTRUCT& paintInfo) override;

  // Rebuilds the rows from the probe's latest counts; repaints the table only when a text changed.
  void Refresh();
  // The place in the order of the first row shown, as the scroll bar has put it.
  std::size_t FirstRow() const { return list_.first; }
  // The rows as the latest refresh made them.
  const ProcessListText& List() const { return list_; }

 protected:
  void SetupWindow() override;
  bool Respond(TMessage& message) override;

 private:
  void CmProcessesOk(TMessage& message);
  void WMDpiChanged(TMessage& message);
  void WMGetFont(TMessage& message);
  void WMDestroy(TMessage& message);
  void WMVScroll(TMessage& message);
  void WMMouseWheel(TMessage& message);
  void ScrollTo(std::ptrdiff_t first);
  void InvalidateCells(const ChangedCells& changed);
  void UpdateScrollBar();

  SystemProbe& probe_;
  std::vector<const TrackedProcess*> order_;
  ProcessListText list_;
  // Where the scroll bar asks the rows to start; the list holds it within the processes there are.
  std::size_t wantedFirst_ = 0;

  static constexpr TResponse<TProcessWindow> Responses[] = {
      {OnCommand(CM_PROCESSES_OK), &TProcessWindow::CmProcessesOk},
      {OnMessage(WM_VSCROLL), &TProcessWindow::WMVScroll},
      {OnMessage(WM_MOUSEWHEEL), &TProcessWindow::WMMouseWheel},
      {OnMessage(WM_DPICHANGED), &TProcessWindow::WMDpiChanged},
      {OnMessage(WM_GETFONT), &TProcessWindow::WMGetFont},
      {OnMessage(WM_DESTROY), &TProcessWindow::WMDestroy},
  };

  // The table at the layout's size, for paints above factor 1.
  FaceBuffer faceBuffer_;
};

// The open window, null while none is open: one at a time.
extern TProcessWindow* ProcessWindow;

// Shows the window, or brings the open one to the front.
void ShowProcessWindow(TWindow* owner, SystemProbe& probe);

// At every sample: the open window's rows follow the counts.
void RefreshProcessWindow();

// Where a row of the table stands in the client at the factor: row 0 is the session's, 1 the first process shown.
RECT ProcessTableRowRect(std::size_t row, int factor);

// The table as a paint draws it, in DisplayFont on BackgroundColour.
void DrawProcessTable(HDC dc, const ProcessListText& list);
// The same onto a face: the frames at the layout's size, the texts at the face's factor.
void DrawProcessTable(ScaledFace& face, const ProcessListText& list);

}  // namespace galemetr
