// Which face the windows write their texts in.
#include "display/font_choice.h"

#include "display/history_layout.h"
#include "display/memory_readout.h"
#include "display/monitor_layout.h"

namespace galemetr {

namespace {

constexpr std::uint8_t kModernFixedPitch = 0x31;

constexpr FontRequest kRequests[] = {
    {10, 8, kModernFixedPitch, L"System"},
    // A raster face of 8 x 15 cells, under Wine and on Windows.
    {10, 8, kModernFixedPitch, L"Fixedsys"},
    // Should it be missing: the raster Courier, which gives 8 x 13 cells for this request.
    {10, 8, kModernFixedPitch, L"Courier"},
};

bool Fits(const TextMeasure& sizeOf, std::wstring_view text) {
  const TextSize size = sizeOf(text);
  return size.width <= kLayoutCellWidth * static_cast<int>(text.size()) && size.height <= kLayoutCellHeight;
}

}  // namespace

std::span<const FontRequest> DisplayFontRequests() { return kRequests; }

bool FitsLayoutCells(const TextMeasure& sizeOf) {
  for (const PlacedText& text : kHeadings) {
    if (!Fits(sizeOf, text.text)) return false;
  }
  for (const PlacedText& text : kRowScale) {
    if (!Fits(sizeOf, text.text)) return false;
  }
  for (ResourceKind kind : kAllResourceKinds) {
    if (!Fits(sizeOf, RowLabel(kind)) || !Fits(sizeOf, kSeriesLegends[static_cast<int>(kind)].label)) return false;
  }
  for (MemoryUnit unit : {MemoryUnit::MB, MemoryUnit::GB}) {
    if (!Fits(sizeOf, UnitMark(unit))) return false;
  }
  for (const PlacedText& text : kHistoryFixedTexts) {
    if (!Fits(sizeOf, text.text)) return false;
  }
  return true;
}

}  // namespace galemetr
