// The small icons' figure font and the choice of its ink.
#include "display/icon_glyphs.h"

namespace galemetr {

namespace {

// Rows top to bottom, 3 bits each. The 0 is round, the 6 and the 9 open at one corner, so that no two digits
// differ in a single cell.
constexpr IconGlyph kDigits[10] = {
    {0b010, 0b101, 0b101, 0b101, 0b010},  // 0
    {0b010, 0b110, 0b010, 0b010, 0b111},  // 1
    {0b111, 0b001, 0b111, 0b100, 0b111},  // 2
    {0b111, 0b001, 0b011, 0b001, 0b111},  // 3
    {0b101, 0b101, 0b111, 0b001, 0b001},  // 4
    {0b111, 0b100, 0b111, 0b001, 0b111},  // 5
    {0b110, 0b100, 0b111, 0b101, 0b111},  // 6
    {0b111, 0b001, 0b010, 0b010, 0b010},  // 7
    {0b111, 0b101, 0b111, 0b101, 0b111},  // 8
    {0b111, 0b101, 0b111, 0b001, 0b011},  // 9
};
constexpr IconGlyph kPercent = {0b101, 0b001, 0b010, 0b100, 0b101};

}  // namespace

std::optional<IconGlyph> GlyphOf(char character) {
  if (character >= '0' && character <= '9') return kDigits[character - '0'];
  if (character == '%') return kPercent;
  return std::nullopt;
}

std::string FigureText(std::int16_t percent, bool withPercentSign) {
  std::string text = std::to_string(percent);
  if (withPercentSign) text += '%';
  return text;
}

bool TakesLightInk(Rgb patch) {
  // Rec. 601 weights, in thousandths.
  const int luminance = 299 * patch.red + 587 * patch.green + 114 * patch.blue;
  return luminance < 128 * 1000;
}

}  // namespace galemetr
