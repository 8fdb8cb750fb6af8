// The font of every text of the main and history windows: the face asked for when it fits the layout's 8-pixel
// cells on this system, else the first fixed 8-pixel face that does; at a whole scale factor, the same faces as
// outlines at that many times the size, fitted to cells that many times larger.
#pragma once

#include <windows.h>

namespace galemetr {

// A new font for a window drawn at the factor; the caller deletes it. Measures each candidate face on the
// screen's device context.
HFONT MakeDisplayFont(int factor = 1);

// The font the windows write in at the factor: DisplayFont at 1, above it a font made for that factor at its first
// use and kept until ReleaseScaledDisplayFonts.
HFONT DisplayFontAt(int factor);
// The font of the push buttons at the factor: none at 1 (they keep the system's font, as the layout was drawn),
// above it a bold outline face as high as the system font's cell times the factor, made at its first use.
HFONT ControlFontAt(int factor);
// The font of a dialog's controls at the factor: none at 1 (they keep the template's font), above it a regular
// outline face of the template's 8 points times the factor, made at its first use.
HFONT DialogFontAt(int factor);
// Deletes the fonts made for factors above 1.
void ReleaseScaledDisplayFonts();

}  // namespace galemetr
