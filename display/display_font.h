// The font of every text of the main and history windows: the face asked for when it fits the layout's 8-pixel
// cells on this system, else the first fixed 8-pixel face that does.
#pragma once

#include <windows.h>

namespace galemetr {

// A new font; the caller deletes it. Measures each candidate face on the screen's device context.
HFONT MakeDisplayFont();

}  // namespace galemetr
