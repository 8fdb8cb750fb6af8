// The program-wide state of the main window: its controls and the drawing resources every window shares.
#pragma once

#include <windows.h>

#include "sampling/resource_state.h"

namespace galemetr {

class TButton;
class TLedCounter;

// The five push buttons of the main window, set when the window is composed.
extern TButton* AboutButton;
extern TButton* HelpButton;
extern TButton* HistoryButton;
extern TButton* OptionsButton;
extern TButton* QuitButton;

// One LED read-out per resource, in ResourceKind order; Menu and String stay null on the Windows 3.0 path.
extern TLedCounter* ResourceCounters[kResourceKindCount];

// Made by the main window's constructor and released by its destructor.
extern HFONT DisplayFont;
extern HBITMAP LogoBitmap1;
extern HBITMAP LogoBitmap2;
extern HBITMAP BellBitmap;

// The stock light grey brush of the program's window class and its colour, read when the class is registered.
extern HBRUSH BackgroundBrush;
extern COLORREF BackgroundColour;

// Set by the first paint of the main window while it is not minimised.
extern Flag16 FirstPaintDone;

}  // namespace galemetr
