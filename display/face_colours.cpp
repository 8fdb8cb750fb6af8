// The colours the program's windows are drawn in, and their change when high contrast is switched.
#include "display/face_colours.h"

#include "display/main_window_state.h"

namespace galemetr {

namespace {

constexpr FaceColours kOwnColours{RGB(192, 192, 192), RGB(255, 255, 255), RGB(128, 128, 128), RGB(192, 192, 192),
                                  RGB(0, 0, 0), false};

FaceColours TheFaceColours = kOwnColours;
// Null outside high contrast, which makes ReliefWhitePen fall back to the stock pen; otherwise
// owned here and deleted at the next change.
HPEN TheHighContrastPen = nullptr;

bool PlatformHighContrast() {
  // The call needs the structure's size filled in beforehand; if it fails, high contrast counts as
  // off.
  HIGHCONTRASTW contrast{sizeof contrast, 0, nullptr};
  return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
         (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

HighContrastQuery HighContrastIsOn = &PlatformHighContrast;

// Relief means nothing in two colours: every frame line is in the text's colour.
FaceColours SystemColours() {
  const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
  return {GetSysColor(COLOR_WINDOW), text, text, text, text, true};
}

BOOL CALLBACK Repaint(HWND window, LPARAM) {
  // Only marks the windows for repainting; the drawing comes with their later paint messages.
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  return TRUE;
}

}  // namespace

const FaceColours& CurrentFaceColours() { return TheFaceColours; }

void ReplaceHighContrastQuery(HighContrastQuery query) { HighContrastIsOn = query ? query : &PlatformHighContrast; }

HBRUSH FaceBackgroundBrush() {
  return BackgroundBrush ? BackgroundBrush : static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
}

HPEN ReliefWhitePen() {
  return TheHighContrastPen ? TheHighContrastPen : static_cast<HPEN>(GetStockObject(WHITE_PEN));
}

bool FollowHighContrast(bool isModernHost) {
  // The query is not asked at all for a described machine.
  const FaceColours colours = isModernHost && HighContrastIsOn() ? SystemColours() : kOwnColours;
  // Set even when nothing changed, so the first run replaces a null brush although it returns
  // false. Both brushes belong to the system and are not deleted.
  BackgroundBrush = colours.highContrast ? GetSysColorBrush(COLOR_WINDOW)
                                         : static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  BackgroundColour = colours.background;
  // Compared before the stored colours are overwritten. The flag counts too: switching high
  // contrast is a change even if all five colours match.
  const bool changed = !(colours == TheFaceColours);
  TheFaceColours = colours;
  if (!changed) return false;
  if (TheHighContrastPen) DeleteObject(TheHighContrastPen);
  TheHighContrastPen = colours.highContrast ? CreatePen(PS_SOLID, 1, colours.reliefLight) : nullptr;
  return true;
}

void RecolourWindows(HWND mainWindow, bool isModernHost) {
  if (!FollowHighContrast(isModernHost)) return;
  // The new class brush goes in before the repaint, whose erasing uses it.
  SetClassLongPtrW(mainWindow, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(BackgroundBrush));
  EnumThreadWindows(GetCurrentThreadId(), &Repaint, 0);
}

}  // namespace galemetr
