// The live icon at 32 and 16 pixels, each drawn for its size.
#include "display/small_icon_faces.h"

#include <string>

#include "display/icon_glyphs.h"
#include "display/main_window_state.h"
#include "display/monitor_layout.h"
#include "display/monitor_window.h"
#include "display/paint_primitives.h"
#include "framework/gdi_scoped.h"

namespace galemetr {

namespace {

constexpr int kLogoSize = 36;

// The 16-pixel face's bell: a bell of 5 x 5 cells centred along the top.
constexpr IconGlyph kBellMark = {0b00100, 0b01110, 0b01110, 0b11111, 0b00100};
// Counted apart from kGlyphColumns because the bell is wider than a digit; its rows are read as
// five bits, the highest being the leftmost column.
constexpr int kBellMarkColumns = 5;

// Gaps stand only between characters, so "100%" in the 32-pixel face takes 4 * 3 * 2 + 3 * 1 = 27
// pixels. The text must not be empty: the result would be minus one gap.
int FigureWidth(const std::string& text, const SmallFaceLayout& layout) {
  const int count = static_cast<int>(text.size());
  return count * kGlyphColumns * layout.glyphScaleX + (count - 1) * layout.gap;
}

// FillRect leaves out the right and bottom edges, so the cell covers exactly width x height pixels
// and neighbouring cells do not overlap.
void FillCell(HDC dc, HBRUSH ink, int x, int y, int width, int height) {
  const RECT cell{x, y, x + width, y + height};
  FillRect(dc, &cell, ink);
}

void DrawFigure(HDC dc, HBRUSH ink, const std::string& text, int left, const SmallFaceLayout& layout) {
  int x = left;
  for (char character : text) {
    if (const auto glyph = GlyphOf(character)) {
      for (int row = 0; row < kGlyphRows; ++row) {
        for (int column = 0; column < kGlyphColumns; ++column) {
          if (!Inked(*glyph, column, row)) continue;
          FillCell(dc, ink, x + column * layout.glyphScaleX, layout.figureTop + row * layout.glyphScaleY,
                   layout.glyphScaleX, layout.glyphScaleY);
        }
      }
    }
    // A character without a glyph still takes its place, which keeps the drawn width equal to what
    // FigureWidth gave for centring.
    x += kGlyphColumns * layout.glyphScaleX + layout.gap;
  }
}

// A figure that belongs to no resource gets a white patch.
Rgb PatchColour(const IconFigure& figure) {
  return figure.colourOf ? ResourceColour(*figure.colourOf) : Rgb{255, 255, 255};
}

COLORREF InkOn(Rgb patch) { return TakesLightInk(patch) ? RGB(255, 255, 255) : RGB(0, 0, 0); }

void DrawBellMark(HDC dc, COLORREF colour) {
  ScopedBrush ink(CreateSolidBrush(colour));
  // (16 - 5) / 2 = 5, so the bell covers columns 5 to 9 and rows 0 to 4, clear of the figure,
  // which starts at row 6.
  const int left = (16 - kBellMarkColumns) / 2;
  for (int row = 0; row < kGlyphRows; ++row) {
    for (int column = 0; column < kBellMarkColumns; ++column) {
      if ((kBellMark[static_cast<std::size_t>(row)] >> (kBellMarkColumns - 1 - column)) & 1) {
        FillCell(dc, ink.get(), left + column, row, 1, 1);
      }
    }
  }
}

HBITMAP PosePicture(const ResourceState& state) { return state.LogoFrame != 0 ? LogoBitmap1 : LogoBitmap2; }

}  // namespace

// Two digits at double width take 2 * 6 + 2 = 14 of the 16 pixels; three would take 22, but at
// single width take 11. Either way five glyph rows at scale 2 from row 6 end exactly at the bottom
// edge.
SmallFaceLayout Face16Layout(int characters) {
  // Two digits fit 16 pixels at twice the glyph's size; three and more keep its width.
  return characters <= 2 ? SmallFaceLayout{2, 2, 2, 6} : SmallFaceLayout{1, 2, 1, 6};
}

SmallFaceLayout Face32Layout() { return {2, 2, 1, 21}; }

void DrawIconFace32(HDC dc, HDC pictures, const ResourceState& state) {
  // The 36-pixel picture two columns to the left, so that the streamer's tip stays inside.
  POINT origin{};
  // The shift is relative to the origin found here, because DrawLiveIconFace may already have
  // moved it to centre the face; it is put back before the figure is placed.
  GetViewportOrgEx(dc, &origin);
  SetViewportOrgEx(dc, origin.x - 2, origin.y, nullptr);
  DrawIconPoseAndBell(dc, pictures, state);
  SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
  if (state.DiscoveryPending != 0) return;
  const IconFigure figure = HighestPercentage(state);
  const std::string text = FigureText(figure.percent, true);
  const SmallFaceLayout layout = Face32Layout();
  const int left = (32 - FigureWidth(text, layout)) / 2;
  const Rgb patchColour = PatchColour(figure);
  ScopedBrush patch(CreateSolidBrush(ToColorref(patchColour)));
  // One pixel of margin at the left, right and top, down to the bottom edge: for "100%", left is 2
  // and the patch covers columns 1 to 29 and rows 20 to 31. It is painted after the picture, whose
  // lower rows it covers.
  FillCell(dc, patch.get(), left - 1, layout.figureTop - 1, FigureWidth(text, layout) + 2, 32 - layout.figureTop + 1);
  ScopedBrush ink(CreateSolidBrush(InkOn(patchColour)));
  DrawFigure(dc, ink.get(), text, left, layout);
}

void DrawIconFace16(HDC dc, HDC pictures, const ResourceState& state) {
  if (state.DiscoveryPending != 0) {
    ScopedSelect logo(pictures, PosePicture(state));
    // Shrinking 36 pixels to 16 drops rows and columns in this mode; the default mode would
    // combine them with AND and darken the logo.
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, 0, 0, 16, 16, pictures, 0, 0, kLogoSize, kLogoSize, SRCCOPY);
    if (state.AlarmActive != 0) DrawBellMark(dc, RGB(255, 255, 255));
    return;
  }
  const IconFigure figure = HighestPercentage(state);
  const Rgb patchColour = PatchColour(figure);
  {
    ScopedBrush patch(CreateSolidBrush(ToColorref(patchColour)));
    FillCell(dc, patch.get(), 0, 0, 16, 16);
  }
  // The bell goes on after the patch, which fills the whole face and would cover it, and takes the
  // figure's ink so that both stand out from the same colour.
  if (state.AlarmActive != 0) DrawBellMark(dc, InkOn(patchColour));
  const std::string text = FigureText(figure.percent, false);
  const SmallFaceLayout layout = Face16Layout(static_cast<int>(text.size()));
  ScopedBrush ink(CreateSolidBrush(InkOn(patchColour)));
  DrawFigure(dc, ink.get(), text, (16 - FigureWidth(text, layout)) / 2, layout);
}

void DrawLiveIconFace(HDC dc, HDC pictures, const ResourceState& state, int size) {
  const int face = size >= kLogoSize ? kLogoSize : size >= 32 ? 32 : 16;
  // A 48-pixel icon gets the 36-pixel face at offset 6, a 24-pixel one the 16-pixel face at offset
  // 4. The border around the face is not painted here.
  const int offset = size > face ? (size - face) / 2 : 0;
  SetViewportOrgEx(dc, offset, offset, nullptr);
  if (face == kLogoSize) {
    DrawIconFace(dc, pictures, state);
  } else if (face == 32) {
    DrawIconFace32(dc, pictures, state);
  } else {
    DrawIconFace16(dc, pictures, state);
  }
  // The origin ends at 0, 0 whatever it was before the call, so a caller with an origin of its own
  // must set it again.
  SetViewportOrgEx(dc, 0, 0, nullptr);
}

}  // namespace galemetr
