// Which face the windows write their texts in.
#include "display/font_choice.h"

#include "display/history_layout.h"
#include "display/memory_readout.h"
#include "display/monitor_layout.h"

namespace galemetr {

namespace {

constexpr std::uint8_t kModernFixedPitch = 0x31;

constexpr FontRequest kRequests[] = {
    {10, 8, kModernFixedPitch, L"System", false},
    // A raster face of 8 x 15 cells, under Wine and on Windows.
    {10, 8, kModernFixedPitch, L"Fixedsys", false},
    // Should it be missing: the raster Courier, which gives 8 x 13 cells for this request.
    {10, 8, kModernFixedPitch, L"Courier", false},
};

// The cell of the face the 96-DPI layout is written in.
constexpr int kWrittenCellHeight = 15;

// Above factor 1, fixed outline faces by name. Under Wine, DejaVu Sans Mono (which the machine's set-up installs)
// comes first, so that the face does not depend on what else is installed: Courier New there is whatever Wine
// and fontconfig substitute (measured: Noto Sans Mono with the fonts ImageMagick brings, whose scale marks miss
// their points; DejaVu Sans Mono on a bare machine). Windows has Courier New of its own.
constexpr std::wstring_view kOutlineFaces[] = {L"DejaVu Sans Mono", L"Liberation Mono", L"Courier New"};

wchar_t AsciiLower(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool SameFaceName(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::vector<FontRequest> DisplayFontRequests(int factor) {
  if (factor <= 1) return {std::begin(kRequests), std::end(kRequests)};
  std::vector<FontRequest> scaled;
  for (std::wstring_view face : kOutlineFaces) {
    scaled.push_back({kWrittenCellHeight * factor, kLayoutCellWidth * factor, kModernFixedPitch, face, true});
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

std::optional<std::size_t> ChooseFontRequest(std::span<const FontRequest> requests, int factor,
                                             const FaceOffer& offer) {
  for (std::size_t index = 0; index < requests.size(); ++index) {
    const FontRequest& request = requests[index];
    const OfferedFace given = offer(request);
    if (!SameFaceName(given.face, request.face)) continue;
    if (request.outlineOnly && !given.outline) continue;
    if (given.measure && FitsLayoutCells(given.measure, factor)) return index;
  }
  return std::nullopt;
}

}  // namespace galemetr
