// The font of every text of the main and history windows, chosen by measuring the faces the system gives.
#include "display/display_font.h"

#include <optional>
#include <string>

#include "display/font_choice.h"
#include "display/main_window_state.h"
#include "framework/gdi_scoped.h"

namespace galemetr {

namespace {

HFONT CreateRequested(const FontRequest& request) {
  const std::wstring face(request.face);
  const DWORD precision = request.outlineOnly ? OUT_TT_ONLY_PRECIS : OUT_DEFAULT_PRECIS;
  return CreateFontW(request.height, request.width, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, precision,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, request.pitchAndFamily, face.c_str());
}

// The fonts made for factors above 1, by factor; a larger factor than any screen has shares the last.
constexpr int kLargestFactor = 8;
HFONT ScaledFonts[kLargestFactor + 1] = {};
HFONT ControlFonts[kLargestFactor + 1] = {};
HFONT DialogFonts[kLargestFactor + 1] = {};
// The system font's cell is 16 rows at 96 DPI, on Windows and under Wine; the dialogs' 8 points are 11 pixels.
constexpr int kSystemCellHeight = 16;
constexpr int kDialogEmHeight = 11;

// A font of the factor's size from the cache, made at its first use. Tahoma is an outline face on Windows and
// among Wine's own fonts. A positive height is the cell's, a negative one the characters'.
HFONT OutlineFontAt(HFONT (&cache)[kLargestFactor + 1], int factor, int height, int weight) {
  if (factor <= 1) return nullptr;
  if (factor > kLargestFactor) factor = kLargestFactor;
  if (!cache[factor]) {
    cache[factor] = CreateFontW(height * factor, 0, 0, 0, weight, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_TT_ONLY_PRECIS,
                                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, L"Tahoma");
  }
  return cache[factor];
}

// Offers each request's font on the screen's device context: the font stays selected, so that the measure the
// offer gives can be used, until the next offer or the end of the choice.
class ScreenFaceOffers {
 public:
  ScreenFaceOffers() : screen_(GetDC(nullptr)), original_(GetCurrentObject(screen_, OBJ_FONT)) {}
  ~ScreenFaceOffers() {
    SelectObject(screen_, original_);
    if (font_) DeleteObject(font_);
    ReleaseDC(nullptr, screen_);
  }
  ScreenFaceOffers(const ScreenFaceOffers&) = delete;
  ScreenFaceOffers& operator=(const ScreenFaceOffers&) = delete;

  OfferedFace Offer(const FontRequest& request) {
    SelectObject(screen_, original_);
    if (font_) DeleteObject(font_);
    font_ = CreateRequested(request);
    if (!font_) return {L"", false, nullptr};
    SelectObject(screen_, font_);
    wchar_t face[LF_FACESIZE] = L"";
    GetTextFaceW(screen_, LF_FACESIZE, face);
    TEXTMETRICW metrics{};
    // The system gives a bitmap face for a name it has only as one, whatever precision is asked.
    const bool outline =
        GetTextMetricsW(screen_, &metrics) && (metrics.tmPitchAndFamily & (TMPF_TRUETYPE | TMPF_VECTOR)) != 0;
    HDC screen = screen_;
    return {face, outline, [screen](std::wstring_view text) {
              SIZE size{};
              GetTextExtentPoint32W(screen, text.data(), static_cast<int>(text.size()), &size);
              return TextSize{static_cast<int>(size.cx), static_cast<int>(size.cy)};
            }};
  }

 private:
  HDC screen_;
  HGDIOBJ original_;
  HFONT font_ = nullptr;
};

}  // namespace

HFONT MakeDisplayFont(int factor) {
  const auto requests = DisplayFontRequests(factor);
  std::optional<std::size_t> chosen;
  {
    ScreenFaceOffers offers;
    chosen = ChooseFontRequest(requests, factor,
                               [&offers](const FontRequest& request) { return offers.Offer(request); });
  }
  if (chosen) return CreateRequested(requests[*chosen]);
  // No face fits: the one asked for, as the system gives it (above factor 1, at least at the layout's size).
  FontRequest asked = requests.front();
  asked.outlineOnly = false;
  return CreateRequested(asked);
}

HFONT DisplayFontAt(int factor) {
  if (factor <= 1) return DisplayFont;
  if (factor > kLargestFactor) factor = kLargestFactor;
  if (!ScaledFonts[factor]) ScaledFonts[factor] = MakeDisplayFont(factor);
  return ScaledFonts[factor];
}

HFONT ControlFontAt(int factor) { return OutlineFontAt(ControlFonts, factor, kSystemCellHeight, FW_BOLD); }

HFONT DialogFontAt(int factor) { return OutlineFontAt(DialogFonts, factor, -kDialogEmHeight, FW_NORMAL); }

void ReleaseScaledDisplayFonts() {
  for (HFONT* fonts : {ScaledFonts, ControlFonts, DialogFonts}) {
    for (int factor = 0; factor <= kLargestFactor; ++factor) {
      if (fonts[factor]) DeleteObject(fonts[factor]);
      fonts[factor] = nullptr;
    }
  }
}

}  // namespace galemetr
