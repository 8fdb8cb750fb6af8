// THistoryWindow, the "Resource Usage History" window: its attributes, class, icon, OK button, repaint strip and
// the drawing of the graph.
#include "display/history_window.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "display/display_font.h"
#include "display/history_layout.h"
#include "display/history_state.h"
#include "display/history_window_accessible.h"
#include "display/main_window_state.h"
#include "display/paint_primitives.h"
#include "framework/application.h"
#include "framework/controls.h"
#include "framework/gdi_scoped.h"

namespace galemetr {

namespace {

constexpr int kHistoryLeft = 125;
constexpr int kHistoryTop = 125;
constexpr int kHistoryWidth = 350;
constexpr int kHistoryHeight = 250;
// The client area that size gives under a Windows 3.x frame, which the window is sized to under any frame.
constexpr int kHistoryClientWidth = 348;
constexpr int kHistoryClientHeight = 229;


// The axes box: its edges, and the bottom (0 %) and top (100 %) lines of the plot.
constexpr int kBoxLeft = 35;
constexpr int kBoxRight = 337;
constexpr int kBoxTop = 10;
constexpr int kBoxBottom = 171;
constexpr int kZeroLine = 170;
constexpr int kCursorTop = 11;
// The step into slot i runs from x = i + 36 to x = i + 37; the cursor line stands at WriteIndex + 36.
constexpr int kSlotOffset = 36;

constexpr int kLogoSize = 36;
constexpr int kLegendLength = 15;

// The y of a percentage: 1.6 pixels per percent above the 0 % line, truncated toward zero and taken as a 16-bit
// coordinate. The product is formed in 64 bits so that no stored value can overflow it; for every value the
// ring can hold (16-bit percentages) the result is the 32-bit one.
int PlotY(std::int32_t percent) {
  const std::int64_t scaled = static_cast<std::int64_t>(percent) * 16 / 10;
  return static_cast<std::int16_t>(kZeroLine - scaled);
}

// Only values inside the plot end a step: 0 (also a slot never written) and 100 or more leave a gap.
bool EndsAStep(std::int32_t percent) { return percent > 0 && percent < 100; }

// The raised frame around the client area, drawn with 2-pixel pens.
void DrawOuterFrame(HDC dc) {
  ScopedPen white(CreatePen(PS_SOLID, 2, ReliefWhite()));
  ScopedPen grey(CreatePen(PS_SOLID, 2, ReliefGrey()));
  ScopedSelect keepPen(dc, white.get());
  Line(dc, 0, 1, 350, 1);
  Line(dc, 1, 1, 1, 228);
  SelectObject(dc, grey.get());
  Line(dc, 347, 228, 347, 0);
  Line(dc, 347, 228, 0, 228);
  SetPixel(dc, 347, 0, ReliefLightGrey());
  SetPixel(dc, 346, 0, ReliefWhite());
  SetPixel(dc, 346, 1, ReliefLightGrey());
  SetPixel(dc, 0, 228, ReliefLightGrey());
  SetPixel(dc, 0, 227, ReliefWhite());
  SetPixel(dc, 1, 227, ReliefLightGrey());
}

// The sunken 1-pixel box around the plot.
void DrawAxesBox(HDC dc, HPEN grey) {
  SelectObject(dc, grey);
  Line(dc, kBoxLeft, kBoxTop, kBoxRight, kBoxTop);
  Line(dc, kBoxLeft, kBoxTop, kBoxLeft, kBoxBottom);
  SelectObject(dc, ReliefWhitePen());
  Line(dc, kBoxLeft, kBoxBottom, kBoxRight, kBoxBottom);
  Line(dc, kBoxRight, kBoxTop, kBoxRight, kBoxBottom);
  SetPixel(dc, kBoxRight, kBoxTop, ReliefLightGrey());
  SetPixel(dc, kBoxLeft, kBoxBottom, ReliefLightGrey());
}

// A text, unless the paint cannot show any of it: its box, where the texts are written, is at most the font's
// widest character per character and the font's height from its point, with a character's width to spare on the
// left for a glyph's overhang.
void TextIfShown(const ScaledFace& face, const TEXTMETRICW& font, int x, int y, std::wstring_view text) {
  const int left = face.Scaled(x);
  const int top = face.Scaled(y);
  const int width = static_cast<int>(text.size()) * font.tmMaxCharWidth + font.tmOverhang;
  const RECT box{left - font.tmMaxCharWidth, top, left + width, top + font.tmHeight};
  if (RectVisible(face.TextTarget(), &box)) face.Text(x, y, text);
}

// The scale, the carets and the labels; the menu and string labels only where Windows 3.1 has those heaps.
// A sample's strip meets few of them: the others are not written at all.
void DrawTexts(const ScaledFace& face, bool isWin31) {
  TEXTMETRICW font{};
  GetTextMetricsW(face.TextTarget(), &font);
  for (const PlacedText& fixed : kHistoryFixedTexts) TextIfShown(face, font, fixed.x, fixed.y, fixed.text);
  const int labelled = isWin31 ? kResourceKindCount : static_cast<int>(ResourceKind::Menu);
  for (int series = 0; series < labelled; ++series) {
    const SeriesLegend& legend = kSeriesLegends[series];
    TextIfShown(face, font, legend.labelX, legend.labelY, legend.label);
  }
}

// The slots whose steps can reach the columns a paint draws: a step into slot i runs from column i + 36 to
// i + 37, and the 2-pixel pen and its round ends reach a column further on either side (one more is allowed).
struct SlotRange {
  int first;
  int last;
};
SlotRange SlotsReaching(const RECT& columns) {
  constexpr int kPenReach = 2;
  return {std::max(1, static_cast<int>(columns.left) - kSlotOffset - 1 - kPenReach),
          std::min(HistorySize - 1, static_cast<int>(columns.right) - kSlotOffset + kPenReach)};
}

// The step into each slot from 1 to 299, starting from the previous slot's value whatever it is. Every series
// but Memory is first separated from the earlier series at that slot, so equal samples do not hide each other;
// the separation runs over every slot at every paint, but only the steps in `slots` are drawn: the others lie
// outside what the platform lets the paint change.
void DrawSeries(HDC dc, HPEN pen, ResourceKind kind, ResourceHistory& history, const SlotRange& slots) {
  SelectObject(dc, pen);
  const SeriesLegend& legend = kSeriesLegends[static_cast<int>(kind)];
  Line(dc, legend.lineLeft, legend.lineY, legend.lineLeft + kLegendLength, legend.lineY);
  for (int slot = 1; slot < HistorySize; ++slot) {
    if (kind != ResourceKind::Memory) history.SeparateEqualSample(kind, slot);
    if (slot < slots.first || slot > slots.last) continue;
    const std::int32_t value = history.Value(kind, slot);
    if (!EndsAStep(value)) continue;
    Line(dc, slot + kSlotOffset, PlotY(history.Value(kind, slot - 1)), slot + kSlotOffset + 1, PlotY(value));
  }
}

// The solid 2-pixel pen of each series, made at the start of a paint and deleted at its end.
struct SeriesPens {
  HPEN of(ResourceKind kind) const { return pens[static_cast<int>(kind)].get(); }

  ScopedPen pens[kResourceKindCount] = {
      ScopedPen(CreatePen(PS_SOLID, 2, ToColorref(ResourceColour(ResourceKind::Memory)))),
      ScopedPen(CreatePen(PS_SOLID, 2, ToColorref(ResourceColour(ResourceKind::Gdi)))),
      ScopedPen(CreatePen(PS_SOLID, 2, ToColorref(ResourceColour(ResourceKind::User)))),
      ScopedPen(CreatePen(PS_SOLID, 2, ToColorref(ResourceColour(ResourceKind::Menu)))),
      ScopedPen(CreatePen(PS_SOLID, 2, ToColorref(ResourceColour(ResourceKind::String))))};
};

void DrawCursor(HDC dc, std::int16_t writeIndex) {
  SelectObject(dc, ReliefWhitePen());
  Line(dc, writeIndex + kSlotOffset, kCursorTop, writeIndex + kSlotOffset, kBoxBottom);
}

// The picture of the minimised window: the first logo pose at the client origin.
void DrawLogo(HDC dc) {
  ScopedMemoryDC pictures(dc);
  ScopedSelect logo(pictures.get(), LogoBitmap1);
  BitBlt(dc, 0, 0, kLogoSize, kLogoSize, pictures.get(), 0, 0, SRCCOPY);
}

// An icon of the first logo pose with an all-clear mask, so that every pixel of the picture shows; the caller
// destroys it. Rows of a monochrome bitmap are word-aligned.
HICON MakeLogoIcon() {
  static const BYTE kClear[((kLogoSize + 15) / 16) * 2 * kLogoSize] = {};
  ScopedGdiObject<HBITMAP> mask(CreateBitmap(kLogoSize, kLogoSize, 1, 1, kClear));
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmMask = mask.get();
  info.hbmColor = LogoBitmap1;
  // The icon keeps copies of both bitmaps.
  return CreateIconIndirect(&info);
}

// Takes the logo icon from the window and destroys it.
void ReleaseLogoIcon(HWND window) {
  auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_BIG, 0));
  if (!icon) return;
  SendMessageW(window, WM_SETICON, ICON_BIG, 0);
  SendMessageW(window, WM_SETICON, ICON_SMALL, 0);
  DestroyIcon(icon);
}

}  // namespace

void DrawHistoryGraph(ScaledFace& face, ResourceHistory& history, const ResourceState& state) {
  HDC dc = face.Art();
  SetBkColor(dc, BackgroundColour);
  SetBkColor(face.TextTarget(), BackgroundColour);
  SetTextColor(face.TextTarget(), FaceTextColour());
  SeriesPens seriesPens;
  ScopedPen axesGrey(CreatePen(PS_SOLID, 1, ReliefGrey()));
  // Kept to be selected back at the end, after the frame's own selection has ended.
  ScopedSelect keepPen(dc, GetCurrentObject(dc, OBJ_PEN));
  ScopedSelect keepFont(face.TextTarget(), DisplayFontAt(face.Factor()));
  // The frame's lines and corners lie in the two outermost rows and columns; a sample's strip never reaches them.
  constexpr RECT kInsideTheFrame{2, 2, kHistoryClientWidth - 2, kHistoryClientHeight - 2};
  RECT paintBox{};
  const bool clipped = face.LayoutPaintBox(paintBox);
  RECT beyond{};
  if (!clipped || SubtractRect(&beyond, &paintBox, &kInsideTheFrame)) DrawOuterFrame(dc);
  DrawAxesBox(dc, axesGrey.get());
  const bool isWin31 = state.IsWin31 != 0;
  // The texts lie clear of the plot. A step from a stray sample (below 0) can still cross one: drawn straight,
  // the step lies over the text; above factor 1 the texts come after the stretched art.
  if (face.Factor() == 1) DrawTexts(face, isWin31);
  // A paint for a strip (a sample's) draws the steps of that strip only; the paint's box says which columns.
  const RECT columns = clipped ? paintBox : RECT{0, 0, kHistoryClientWidth, kHistoryClientHeight};
  const SlotRange slots = SlotsReaching(columns);
  DrawSeries(dc, seriesPens.of(ResourceKind::Memory), ResourceKind::Memory, history, slots);
  DrawSeries(dc, seriesPens.of(ResourceKind::Gdi), ResourceKind::Gdi, history, slots);
  DrawSeries(dc, seriesPens.of(ResourceKind::User), ResourceKind::User, history, slots);
  if (isWin31 && state.HeapsFound != 0) {
    DrawSeries(dc, seriesPens.of(ResourceKind::Menu), ResourceKind::Menu, history, slots);
    DrawSeries(dc, seriesPens.of(ResourceKind::String), ResourceKind::String, history, slots);
  }
  DrawCursor(dc, history.WriteIndex);
  face.Present();
  if (face.Factor() != 1) DrawTexts(face, isWin31);
}

void DrawHistoryGraph(HDC dc, ResourceHistory& history, const ResourceState& state) {
  ScaledFace face(dc);
  DrawHistoryGraph(face, history, state);
}

THistoryWindow::THistoryWindow(TWindow* parent, const wchar_t* title) : TWindow(parent, title) {
  Attr.X = kHistoryLeft;
  Attr.Y = kHistoryTop;
  Attr.W = kHistoryWidth;
  Attr.H = kHistoryHeight;
  // Neither child nor pop-up: the platform gives it a caption; the parent's window becomes its owner.
  Attr.Style = WS_VISIBLE | WS_BORDER | WS_SYSMENU | WS_MINIMIZEBOX;
  Attr.ExStyle = 0;
  HistoryOpen = 1;
  HistoryOkCreated = 0;
  HistoryOkButton = nullptr;
  OpenHistoryWindow = this;
}

THistoryWindow::~THistoryWindow() {
  if (HWindow) ReleaseLogoIcon(HWindow);
  HistoryOpen = 0;
  OpenHistoryWindow = nullptr;
  // The base deletes the button next; neither it nor this window may be reached through the shared names.
  HistoryOkButton = nullptr;
  if (HistoryWindow == this) HistoryWindow = nullptr;
}

void THistoryWindow::GetWindowClass(WNDCLASSW& windowClass) {
  TWindow::GetWindowClass(windowClass);
  windowClass.hbrBackground = FaceBackgroundBrush();
}

void THistoryWindow::Paint(HDC dc, PAINTSTRUCT& paintInfo) {
  ScopedPaintTarget target(HWindow, dc);
  if (IsIconic(HWindow)) {
    DrawLogo(target.get());
    return;
  }
  if (HistoryOkCreated == 0) CreateOkButton();
  const int factor = PixelScaleOf(HWindow);
  // A paint asked for without an area (a caller of its own) paints the whole graph.
  RECT area = paintInfo.rcPaint;
  if (IsRectEmpty(&area)) area = {0, 0, kHistoryClientWidth * factor, kHistoryClientHeight * factor};
  ScaledFace face(target.get(), factor, faceBuffer_, kHistoryClientWidth, kHistoryClientHeight, area,
                  FaceBackgroundBrush());
  DrawHistoryGraph(face, TheResourceHistory, TheResourceState);
}

void THistoryWindow::RepaintHistoryStrip(const Rect16& area) {
  // The object outlives its window when the owner's closing destroyed it; a null window would mean every window.
  if (!HWindow) return;
  const RECT strip = ClientRectAt(area, PixelScaleOf(HWindow));
  InvalidateRect(HWindow, &strip, TRUE);
}

void THistoryWindow::SetupWindow() {
  TakeScreenDpi(*this, kHistoryClientWidth, kHistoryClientHeight);
  TWindow::SetupWindow();
  ExposeHistorySeries(HWindow);
  HICON icon = MakeLogoIcon();
  SendMessageW(HWindow, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  SendMessageW(HWindow, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

bool THistoryWindow::Respond(TMessage& message) {
  return RespondFrom(*this, Responses, message) || TWindow::Respond(message);
}

// The framework's close path destroys the window and deletes this object.
void THistoryWindow::CmHistoryOk(TMessage&) { SendMessageW(HWindow, WM_CLOSE, 0, 0); }

void THistoryWindow::WMDpiChanged(TMessage& message) {
  FollowDpiChange(*this, message, kHistoryClientWidth, kHistoryClientHeight);
}

// The OK button asks for its font as it is made: above factor 1, one of its size at it.
void THistoryWindow::WMGetFont(TMessage& message) { AnswerControlFont(HWindow, message); }

void THistoryWindow::WMDestroy(TMessage& message) {
  ReleaseLogoIcon(HWindow);
  ForgetHeldDpi(HWindow);
  TWindow::WMDestroy(message);
}

// The button takes the keyboard as in a dialog. A button whose window cannot be made stays missing and gets no
// focus; it is not tried again at every paint, nor by a paint while the failure is being reported.
void THistoryWindow::CreateOkButton() {
  HistoryOkCreated = 1;
  const int factor = PixelScaleOf(HWindow);
  auto* button = new TButton(this, CM_HISTORY_OK, L"OK", 146 * factor, 195 * factor, 56 * factor, 24 * factor, true);
  HistoryOkButton = Application ? static_cast<TButton*>(Application->MakeWindow(button)) : nullptr;
  if (HistoryOkButton) SetFocus(HistoryOkButton->HWindow);
  EnableKBHandler();
  if (Application) Application->SetKBHandler(this);
}

}  // namespace galemetr
