// The small icons' figure font: digits and "%" of 3 x 5 cells, drawn at a whole scale, and which ink reads best
// on a resource's colour. Free of Win32.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "sampling/resource_state.h"

namespace galemetr {

inline constexpr int kGlyphColumns = 3;
inline constexpr int kGlyphRows = 5;

// One glyph: a row per entry, its left cell in the highest of the three bits.
using IconGlyph = std::array<std::uint8_t, kGlyphRows>;

// The glyph of '0' to '9' or '%'; none for any other character.
std::optional<IconGlyph> GlyphOf(char character);

// Whether a cell of the glyph is inked.
constexpr bool Inked(const IconGlyph& glyph, int column, int row) {
  return ((glyph[static_cast<std::size_t>(row)] >> (kGlyphColumns - 1 - column)) & 1) != 0;
}

// The figure's characters: the percentage in decimal, with "%" when asked for.
std::string FigureText(std::int16_t percent, bool withPercentSign);

// Light ink (white) on a dark patch, black on a light one: the patch's luminance against the middle of its range.
bool TakesLightInk(Rgb patch);

}  // namespace galemetr
