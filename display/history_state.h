// The program-wide state of the history window: whether one is open, the window and its OK button, and the
// repaint target the sampling cycle reads at each sample.
#pragma once

#include "sampling/resource_history.h"
#include "sampling/resource_state.h"

namespace galemetr {

class TButton;
class THistoryWindow;

// A THistoryWindow object exists: set by its constructor, cleared by its destructor (and at start-up).
extern Flag16 HistoryOpen;

// The open window, stored by the History command; null once the window object is gone.
extern THistoryWindow* HistoryWindow;

// The open window's OK button exists (or its creation was tried): cleared by the constructor, set by the first
// paint while not minimised.
extern Flag16 HistoryOkCreated;

// The open window's OK button; null while it does not exist, including when its window could not be made.
extern TButton* HistoryOkButton;

// The history window while a THistoryWindow object exists, null otherwise: the sampling cycle hands it to each
// Append.
extern HistoryRepaintSink* OpenHistoryWindow;

}  // namespace galemetr
