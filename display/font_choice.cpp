// Which face the windows write their texts in.
#include "display/font_choice.h"

#include "display/history_layout.h"
#include "display/memory_readout.h"
#include "display/monitor_layout.h"

namespace galemetr {

namespace {

constexpr std::uint8_t kModernFixedPitch = 0x31;

constexpr std::array<FontRequest, kDisplayFontRequestCount> kRequests = {{
    {10, 8, kModernFixedPitch, L"System", false},
    // A raster face of 8 x 15 cells, under Wine and on Windows.
    {10, 8, kModernFixedPitch, L"Fixedsys", false},
    // Should it be missing: the raster Courier, which gives 8 x 13 cells for this request.
    {10, 8, kModernFixedPitch, L"Courier", false},
}};

}  // namespace

std::array<FontRequest, kDisplayFontRequestCount> DisplayFontRequests(int factor) {
  if (factor <= 1) return kRequests;
  std::array<FontRequest, kDisplayFontRequestCount> scaled = kRequests;
  for (FontRequest& request : scaled) {
    request.height *= factor;
    request.width *= factor;
    request.outlineOnly = true;
  }
  return scaled;
}

bool FitsLayoutCells(const TextMeasure& sizeOf, int factor) {
  if (factor < 1) factor = 1;
  const auto Fits = [&sizeOf, factor](std::wstring_view text) {
    const TextSize size = sizeOf(text);
    return size.width <= kLayoutCellWidth * factor * static_cast<int>(text.size()) &&
           size.height <= kLayoutCellHeight * factor;
  };
  for (const PlacedText& text : kHeadings) {
    if (!Fits(text.text)) return false;
  }
  for (const PlacedText& text : kRowScale) {
    if (!Fits(text.text)) return false;
  }
  for (ResourceKind kind : kAllResourceKinds) {
    if (!Fits(RowLabel(kind)) || !Fits(kSeriesLegends[static_cast<int>(kind)].label)) return false;
  }
  for (MemoryUnit unit : {MemoryUnit::MB, MemoryUnit::GB}) {
    if (!Fits(UnitMark(unit))) return false;
  }
  for (const PlacedText& text : kHistoryFixedTexts) {
    if (!Fits(text.text)) return false;
  }
  return true;
}

}  // namespace galemetr
