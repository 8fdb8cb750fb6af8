// The colours the program's windows are drawn in: light grey, white and grey relief and black texts, as every
// machine has them; on the machine the program runs on while high contrast is on, the system's colours (the
// window colour behind, the window-text colour for every frame line and text). Resource colours stay.
#pragma once

#include <windows.h>

namespace galemetr {

struct FaceColours {
  COLORREF background;
  COLORREF reliefLight;  // the lit side of a frame
  COLORREF reliefDark;   // its shaded side
  COLORREF reliefMeet;   // where the two meet
  COLORREF text;
  bool highContrast;
  friend bool operator==(const FaceColours&, const FaceColours&) = default;
};

// The colours in force; light grey and relief until FollowHighContrast first runs.
const FaceColours& CurrentFaceColours();

// The program-wide background brush, or the light grey one before the main window has set it (a window made
// alone, as tests make them).
HBRUSH FaceBackgroundBrush();

// The 1-pixel pen of a frame's lit side: the stock white pen, or in high contrast one in the text colour, kept
// until the colours change again.
HPEN ReliefWhitePen();

// Reads the system's high contrast and colours again; a described machine keeps its own colours. Sets the
// program-wide BackgroundBrush and BackgroundColour. True when anything changed.
bool FollowHighContrast(bool isModernHost);

// Whether high contrast is on: the platform's SPI_GETHIGHCONTRAST unless replaced. Wine 8 refuses
// SPI_SETHIGHCONTRAST, so its tests replace the question to switch high contrast; null puts the platform's back.
using HighContrastQuery = bool (*)();
void ReplaceHighContrastQuery(HighContrastQuery query);

// At WM_SYSCOLORCHANGE and WM_SETTINGCHANGE of the main window: when the colours changed, gives the program's
// window class its new background and repaints every window of the thread, children and frames included.
void RecolourWindows(HWND mainWindow, bool isModernHost);

}  // namespace galemetr
