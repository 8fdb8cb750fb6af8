// THistoryWindow, the "Resource Usage History" window: the last 300 samples of every resource plotted as line
// graphs with the write cursor, closed by its OK button or its system menu.
#pragma once

#include <windows.h>

#include "display/window_scale_win.h"
#include "framework/window.h"
#include "resources/resource_ids.h"
#include "sampling/rect16.h"
#include "sampling/resource_history.h"
#include "sampling/resource_state.h"

namespace galemetr {

class THistoryWindow : public TWindow, public HistoryRepaintSink {
 public:
  // A top-level window owned by the parent, at 125,125, 350 x 250, with a caption, system menu and minimise box
  // and shown as soon as it is made (its creator calls MakeWindow). Sets HistoryOpen and makes this the window
  // the samples repaint; clears HistoryOkCreated.
  THistoryWindow(TWindow* parent, const wchar_t* title);
  // Clears HistoryOpen and the program-wide names that point at this window or its button.
  ~THistoryWindow() override;

  // The framework's class record with the light grey stock brush as background.
  void GetWindowClass(WNDCLASSW& windowClass) override;

  // Minimised: the first logo picture only. Otherwise the first such paint creates the focused OK button, and
  // every paint draws the whole graph (the platform clips it), separating each drawn series before plotting it.
  void Paint(HDC dc, PAINTSTRUCT& paintInfo) override;

  // Asks for a repaint of the strip, with its background erased.
  void RepaintHistoryStrip(const Rect16& area) override;

 protected:
  // Gives the window the first logo picture as its icon: the platform never asks a minimised window to paint.
  void SetupWindow() override;
  bool Respond(TMessage& message) override;

 private:
  void CmHistoryOk(TMessage& message);
  void WMDestroy(TMessage& message);
  void WMDpiChanged(TMessage& message);
  void WMGetFont(TMessage& message);
  void CreateOkButton();

  static constexpr TResponse<THistoryWindow> Responses[] = {
      {OnCommand(CM_HISTORY_OK), &THistoryWindow::CmHistoryOk},
      {OnMessage(WM_DESTROY), &THistoryWindow::WMDestroy},
      {OnMessage(WM_DPICHANGED), &THistoryWindow::WMDpiChanged},
      {OnMessage(WM_GETFONT), &THistoryWindow::WMGetFont},
  };

  // The graph at the layout's size, for paints above factor 1.
  FaceBuffer faceBuffer_;
};

// The graph as a normal paint draws it: the outer frame, the axes box, the texts and labels, the legend lines
// and the series (Menu and String only on Windows 3.1 with the heaps found), each drawn series separated slot by
// slot before it is plotted, and the cursor line. Draws in DisplayFont on BackgroundColour.
void DrawHistoryGraph(HDC dc, ResourceHistory& history, const ResourceState& state);
// The same onto a face: the art at the layout's size, the texts at the face's factor.
void DrawHistoryGraph(ScaledFace& face, ResourceHistory& history, const ResourceState& state);

}  // namespace galemetr
