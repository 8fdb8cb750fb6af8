// The live icon at the sizes the taskbar and the caption show it (32 and 16 pixels), each drawn for its size:
// the same three elements as the 36-pixel picture (pose, bell, figure on its resource's colour), legible there.
#pragma once

#include <windows.h>

#include "sampling/resource_state.h"

namespace galemetr {

// Where the small faces put their figure and bell, for drawing and for reading back.
struct SmallFaceLayout {
  int glyphScaleX;
  int glyphScaleY;
  int gap;
  int figureTop;
};

// The 32-pixel face: the 36-pixel picture's logo in its pose and its white bell while an alarm stands, two
// columns to the left (the columns cut are sky, and the tip of the pole's cap), and once the discovery has run
// the figure with "%" in 6 x 10 digits on a patch of its resource's colour along the bottom.
void DrawIconFace32(HDC dc, HDC pictures, const ResourceState& state);

// The 16-pixel face: once the discovery has run, the figure without "%" in digits 10 high over the whole face in
// its resource's colour (white when nothing is used), and while an alarm stands a bell mark above it; before the
// discovery, the logo shrunk, with the bell mark.
void DrawIconFace16(HDC dc, HDC pictures, const ResourceState& state);

// The face for an icon `size` pixels square: the 36-pixel picture from 36 up, the 32-pixel face from 32, the
// 16-pixel one below; each centred where the icon is larger than its face.
void DrawLiveIconFace(HDC dc, HDC pictures, const ResourceState& state, int size);

// The digits' scale and place in the 16-pixel face for a figure of so many characters.
SmallFaceLayout Face16Layout(int characters);
// The same in the 32-pixel face.
SmallFaceLayout Face32Layout();

}  // namespace galemetr
