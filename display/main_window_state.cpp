// The program-wide state of the main window: its controls and the drawing resources every window shares.
#include "display/main_window_state.h"

namespace galemetr {

TButton* AboutButton = nullptr;
TButton* HelpButton = nullptr;
TButton* HistoryButton = nullptr;
TButton* OptionsButton = nullptr;
TButton* QuitButton = nullptr;

TLedCounter* ResourceCounters[kResourceKindCount] = {};

HFONT DisplayFont = nullptr;
HBITMAP LogoBitmap1 = nullptr;
HBITMAP LogoBitmap2 = nullptr;
HBITMAP BellBitmap = nullptr;

HBRUSH BackgroundBrush = nullptr;
COLORREF BackgroundColour = 0;

Flag16 FirstPaintDone = 0;

}  // namespace galemetr
