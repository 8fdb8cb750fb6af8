// TProcessWindow, the "GUI Objects by Process" window: its attributes, its OK button, its refresh and the
// drawing of its table.
#include "display/process_window.h"

#include <algorithm>
#include <cstdio>

#include <windowsx.h>

#include "display/display_font.h"
#include "display/main_window_state.h"
#include "display/paint_primitives.h"
#include "display/process_window_accessible.h"
#include "framework/application.h"
#include "framework/controls.h"
#include "framework/gdi_scoped.h"

namespace galemetr {

TProcessWindow* ProcessWindow = nullptr;

namespace {

constexpr int kClientWidth = 640;
constexpr int kRowHeight = 16;
constexpr int kHeaderTop = 10;
constexpr int kSessionTop = 32;
constexpr int kFirstRowTop = 56;
constexpr int kMoreTop = kFirstRowTop + static_cast<int>(kProcessListRows) * kRowHeight + 4;
constexpr int kTableBottom = kMoreTop + kRowHeight + 4;
constexpr int kButtonWidth = 56;
constexpr int kButtonHeight = 24;
constexpr int kButtonTop = kTableBottom + 8;
constexpr int kClientHeight = kButtonTop + kButtonHeight + 10;

// Where each column's text stands: the image name from its left, the figures up to their right, the time
// from its left.
struct ColumnPlace {
  const wchar_t* title;
  int x;
  bool alignRight;
};
constexpr ColumnPlace kColumns[ProcessRowText::kColumns] = {
    {L"Image", 12, false},  {L"Id", 220, true},        {L"GDI", 284, true},     {L"USER", 348, true},
    {L"Quota", 428, true},  {L"Growth/h", 508, true},  {L"Full in", 520, false},
};
// The image column is cut before the id column.
constexpr int kImageCharacters = 22;

// What a changed cell repaints, from its left to its right in the layout: room for the longest text the column
// shows (the image name's 22 characters, up to seven digits of an id, six of a count), so that a repaint of a
// cell takes away all of its old text.
struct CellSpan {
  int left;
  int right;
};
constexpr CellSpan kCellSpans[ProcessRowText::kColumns] = {
    {8, 190}, {160, 222}, {222, 286}, {286, 350}, {350, 430}, {430, 512}, {512, kClientWidth - 7},
};
// The line under the rows, across the table.
constexpr CellSpan kFooterSpan = {8, kClientWidth - 7};

int LineTop(std::size_t line) {
  if (line == kSessionLine) return kSessionTop;
  if (line == kFooterLine) return kFirstRowTop;  // the footer's texts stand below the rows or in the first
  return kFirstRowTop + static_cast<int>(line - 1) * kRowHeight;
}

int LineBottom(std::size_t line) {
  return line == kFooterLine ? kMoreTop + kRowHeight : LineTop(line) + kRowHeight;
}

// Whether a line's texts lie within the layout's box a paint can change.
bool LineMeetsBox(std::size_t line, const RECT& box) {
  return LineTop(line) < box.bottom && LineBottom(line) > box.top;
}

// The raised frame around the client area, drawn with 2-pixel pens.
void DrawOuterFrame(HDC dc) {
  ScopedPen white(CreatePen(PS_SOLID, 2, ReliefWhite()));
  ScopedPen grey(CreatePen(PS_SOLID, 2, ReliefGrey()));
  ScopedSelect keepPen(dc, white.get());
  Line(dc, 0, 1, kClientWidth, 1);
  Line(dc, 1, 1, 1, kClientHeight - 1);
  SelectObject(dc, grey.get());
  Line(dc, kClientWidth - 1, kClientHeight - 1, kClientWidth - 1, 0);
  Line(dc, kClientWidth - 1, kClientHeight - 1, 0, kClientHeight - 1);
}

// The sunken 1-pixel box around the table, and the line under the session's row.
void DrawTableBox(HDC dc) {
  ScopedPen grey(CreatePen(PS_SOLID, 1, ReliefGrey()));
  ScopedSelect keepPen(dc, grey.get());
  const int left = 6;
  const int right = kClientWidth - 7;
  const int top = kSessionTop - 4;
  Line(dc, left, top, right, top);
  Line(dc, left, top, left, kTableBottom);
  Line(dc, left + 1, kFirstRowTop - 3, right, kFirstRowTop - 3);
  SelectObject(dc, ReliefWhitePen());
  Line(dc, left, kTableBottom, right, kTableBottom);
  Line(dc, right, top, right, kTableBottom + 1);
}

void DrawColumn(const ScaledFace& face, const ColumnPlace& place, int y, const char* utf8, int characters) {
  wchar_t text[kImageNameSize];
  int length = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, text, kImageNameSize);
  if (length <= 1) return;
  length = std::min(length - 1, characters);
  SetTextAlign(face.TextTarget(), place.alignRight ? TA_RIGHT | TA_TOP : TA_LEFT | TA_TOP);
  face.Text(place.x, y, std::wstring_view(text, static_cast<std::size_t>(length)));
}

// A row that reaches its quota within the alarm's minutes is written in the memory row's red.
void DrawRow(const ScaledFace& face, const ProcessRowText& row, int y) {
  SetTextColor(face.TextTarget(), row.fullSoon ? ToColorref(ResourceColour(ResourceKind::Memory)) : FaceTextColour());
  for (std::size_t column = 0; column < ProcessRowText::kColumns; ++column) {
    DrawColumn(face, kColumns[column], y, row.columns[column].data(), column == 0 ? kImageCharacters : 64);
  }
}

// Under the last row, up to the table's right edge: why a quota is not the registry's figure.
void DrawQuotaNote(const ScaledFace& face, const ProcessListText& list) {
  if (list.quotaNote[0] == '\0') return;
  wchar_t text[2 * kImageNameSize];
  const int length = MultiByteToWideChar(CP_UTF8, 0, list.quotaNote.data(), -1, text, 2 * kImageNameSize);
  if (length <= 1) return;
  SetTextAlign(face.TextTarget(), TA_RIGHT | TA_TOP);
  face.Text(kClientWidth - 12, kMoreTop, std::wstring_view(text, static_cast<std::size_t>(length - 1)));
  SetTextAlign(face.TextTarget(), TA_LEFT | TA_TOP);
}

}  // namespace

void DrawProcessTable(ScaledFace& face, const ProcessListText& list) {
  // Lines outside the paint's box would be clipped away whole: they are not drawn at all.
  RECT box{0, 0, kClientWidth, kClientHeight};
  face.LayoutPaintBox(box);
  HDC dc = face.TextTarget();
  SetBkColor(face.Art(), BackgroundColour);
  SetBkColor(dc, BackgroundColour);
  ScopedSelect keepFont(dc, DisplayFontAt(face.Factor()));
  const UINT keepAlign = GetTextAlign(dc);
  const COLORREF keepColour = GetTextColor(dc);
  DrawOuterFrame(face.Art());
  DrawTableBox(face.Art());
  face.Present();
  SetTextColor(dc, FaceTextColour());
  for (const ColumnPlace& place : kColumns) {
    SetTextAlign(dc, place.alignRight ? TA_RIGHT | TA_TOP : TA_LEFT | TA_TOP);
    face.Text(place.x, kHeaderTop, place.title);
  }
  if (LineMeetsBox(kSessionLine, box)) DrawRow(face, list.session, kSessionTop);
  for (std::size_t index = 0; index < list.shown; ++index) {
    if (LineMeetsBox(index + 1, box)) DrawRow(face, list.rows[index], LineTop(index + 1));
  }
  SetTextColor(dc, FaceTextColour());
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  if (list.more > 0) {
    wchar_t more[48];
    const int length = std::swprintf(more, 48, L"and %u more", static_cast<unsigned>(list.more));
    if (length > 0) face.Text(kColumns[0].x, kMoreTop, std::wstring_view(more, static_cast<std::size_t>(length)));
  } else if (list.shown == 0) {
    face.Text(kColumns[0].x, kFirstRowTop, L"No process is counted.");
  }
  DrawQuotaNote(face, list);
  SetTextAlign(dc, keepAlign);
  SetTextColor(dc, keepColour);
}

RECT ProcessTableRowRect(std::size_t row, int factor) {
  const int top = row == 0 ? kSessionTop : kFirstRowTop + static_cast<int>(row - 1) * kRowHeight;
  return ClientRectAt(Rect16{7, static_cast<std::int16_t>(top), kClientWidth - 7, static_cast<std::int16_t>(top + kRowHeight)},
                      factor);
}

void DrawProcessTable(HDC dc, const ProcessListText& list) {
  ScaledFace face(dc);
  DrawProcessTable(face, list);
}

TProcessWindow::TProcessWindow(TWindow* parent, SystemProbe& probe)
    : TWindow(parent, L"GUI Objects by Process"), probe_(probe) {
  Attr.X = 140;
  Attr.Y = 140;
  Attr.W = kClientWidth;
  Attr.H = kClientHeight;
  // The scroll bar is always there, beside the client, so that the table's width never changes.
  Attr.Style = WS_VISIBLE | WS_BORDER | WS_SYSMENU | WS_MINIMIZEBOX | WS_VSCROLL;
  Attr.ExStyle = 0;
  // Room for every process the history can track, taken once, so that a refresh allocates nothing.
  order_.reserve(kMaxTrackedProcesses);
  ProcessWindow = this;
}

TProcessWindow::~TProcessWindow() {
  if (ProcessWindow == this) ProcessWindow = nullptr;
}

void TProcessWindow::Paint(HDC dc, PAINTSTRUCT& paintInfo) {
  ScopedPaintTarget target(HWindow, dc);
  const int factor = PixelScaleOf(HWindow);
  // A paint asked for without an area (a caller of its own) paints the whole table.
  RECT area = paintInfo.rcPaint;
  if (IsRectEmpty(&area)) area = {0, 0, kClientWidth * factor, kClientHeight * factor};
  ScaledFace face(target.get(), factor, faceBuffer_, kClientWidth, kClientHeight, area, BackgroundBrush);
  DrawProcessTable(face, list_);
}

void TProcessWindow::Refresh() {
  const GuiObjectHistory* history = probe_.GuiObjectOutlooks();
  ProcessListText fresh;
  if (history) BuildProcessList(*history, order_, fresh, wantedFirst_);
  if (fresh == list_) return;
  const ChangedCells changed = CellsThatDiffer(list_, fresh);
  const bool scrollBarMoves = fresh.total != list_.total || fresh.first != list_.first;
  list_ = fresh;
  if (!HWindow) return;
  if (scrollBarMoves) UpdateScrollBar();
  InvalidateCells(changed);
}

// Each changed cell's area, erased and painted; nothing when no text changed.
void TProcessWindow::InvalidateCells(const ChangedCells& changed) {
  const int factor = PixelScaleOf(HWindow);
  const auto invalidate = [&](CellSpan span, int top) {
    const RECT area = ClientRectAt(Rect16{static_cast<std::int16_t>(span.left), static_cast<std::int16_t>(top),
                                          static_cast<std::int16_t>(span.right),
                                          static_cast<std::int16_t>(top + kRowHeight)},
                                   factor);
    InvalidateRect(HWindow, &area, TRUE);
  };
  for (std::size_t line = 0; line < kProcessListLines; ++line) {
    const std::uint8_t columns = changed.lines[line];
    if (columns == 0) continue;
    if (line == kFooterLine) {
      // "No process is counted." stands in the first row's place, "and 12 more" under the rows.
      invalidate(kFooterSpan, kFirstRowTop);
      invalidate(kFooterSpan, kMoreTop);
      continue;
    }
    for (std::size_t column = 0; column < ProcessRowText::kColumns; ++column) {
      if ((columns & (1u << column)) != 0) invalidate(kCellSpans[column], LineTop(line));
    }
  }
}

void TProcessWindow::SetupWindow() {
  // Sized and placed for the DPI of its screen (the scroll bar beside the client at that DPI's width).
  TakeScreenDpi(*this, kClientWidth, kClientHeight);
  TWindow::SetupWindow();
  Refresh();
  UpdateScrollBar();
  ExposeProcessTable(HWindow);
  const int factor = PixelScaleOf(HWindow);
  auto* button = new TButton(this, CM_PROCESSES_OK, L"OK", (kClientWidth - kButtonWidth) / 2 * factor,
                             kButtonTop * factor, kButtonWidth * factor, kButtonHeight * factor, true);
  if (Application && Application->MakeWindow(button)) SetFocus(button->HWindow);
  EnableKBHandler();
  if (Application) Application->SetKBHandler(this);
}

bool TProcessWindow::Respond(TMessage& message) {
  return RespondFrom(*this, Responses, message) || TWindow::Respond(message);
}

// The framework's close path destroys the window and deletes this object.
void TProcessWindow::CmProcessesOk(TMessage&) { SendMessageW(HWindow, WM_CLOSE, 0, 0); }

void TProcessWindow::WMDpiChanged(TMessage& message) { FollowDpiChange(*this, message, kClientWidth, kClientHeight); }

// The OK button asks for its font as it is made: above factor 1, one of its size at it.
void TProcessWindow::WMGetFont(TMessage& message) { AnswerControlFont(HWindow, message); }

void TProcessWindow::WMDestroy(TMessage& message) {
  ForgetHeldDpi(HWindow);
  TWindow::WMDestroy(message);
}

// A line is a row, a page the rows shown.
void TProcessWindow::WMVScroll(TMessage& message) {
  const auto first = static_cast<std::ptrdiff_t>(list_.first);
  constexpr auto kPage = static_cast<std::ptrdiff_t>(kProcessListRows);
  switch (LOWORD(message.WParam)) {
    case SB_LINEUP: return ScrollTo(first - 1);
    case SB_LINEDOWN: return ScrollTo(first + 1);
    case SB_PAGEUP: return ScrollTo(first - kPage);
    case SB_PAGEDOWN: return ScrollTo(first + kPage);
    case SB_TOP: return ScrollTo(0);
    case SB_BOTTOM: return ScrollTo(static_cast<std::ptrdiff_t>(list_.total));
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO info{sizeof info, SIF_TRACKPOS, 0, 0, 0, 0, 0};
      GetScrollInfo(HWindow, SB_VERT, &info);
      return ScrollTo(info.nTrackPos);
    }
    default: return;
  }
}

// Three rows a notch of the wheel.
void TProcessWindow::WMMouseWheel(TMessage& message) {
  const int notches = GET_WHEEL_DELTA_WPARAM(message.WParam) / WHEEL_DELTA;
  ScrollTo(static_cast<std::ptrdiff_t>(list_.first) - 3 * notches);
}

void TProcessWindow::ScrollTo(std::ptrdiff_t first) {
  wantedFirst_ = static_cast<std::size_t>(std::max<std::ptrdiff_t>(first, 0));
  Refresh();
  // Held at the end of the list, the wish follows what is shown, so that one step up moves at once.
  wantedFirst_ = list_.first;
}

void TProcessWindow::UpdateScrollBar() {
  SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0,
                  static_cast<int>(list_.total == 0 ? 0 : list_.total - 1), static_cast<UINT>(kProcessListRows),
                  static_cast<int>(list_.first), 0};
  SetScrollInfo(HWindow, SB_VERT, &info, TRUE);
}

void ShowProcessWindow(TWindow* owner, SystemProbe& probe) {
  if (ProcessWindow && ProcessWindow->HWindow) {
    if (IsIconic(ProcessWindow->HWindow)) ShowWindow(ProcessWindow->HWindow, SW_RESTORE);
    SetForegroundWindow(ProcessWindow->HWindow);
    return;
  }
  // A window that cannot be made is deleted by MakeWindow; its destructor clears ProcessWindow.
  if (Application) Application->MakeWindow(new TProcessWindow(owner, probe));
}

void RefreshProcessWindow() {
  if (ProcessWindow) ProcessWindow->Refresh();
}

}  // namespace galemetr
