// TMonitorWindow, the main window: its drawing resources, its class, its paint, and the two drawings that
// paint makes (the window's face and its icon).
#include "display/monitor_window.h"

#include <cwchar>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

#include "display/display_font.h"
#include "display/led_counter.h"
#include "display/live_icon.h"
#include "display/live_icon_handover.h"
#include "display/main_window_state.h"
#include "display/memory_readout.h"
#include "display/monitor_layout.h"
#include "display/paint_primitives.h"
#include "display/readouts_win.h"
#include "display/row_accessible_win.h"
#include "display/row_tooltips_win.h"
#include "display/window_scale_win.h"
#include "framework/application.h"
#include "framework/controls.h"
#include "framework/error_box.h"
#include "framework/gdi_scoped.h"
#include "metrics/metrics_folder.h"
#include "resources/resource_ids.h"
#include "sampling/floating.h"
#include "sampling/probe_procedures.h"
#include "sampling/resource_metrics.h"
#include "sampling/sampling_cycle.h"
#include "settings/monitor_settings.h"
#include "settings/settings_file.h"
#include "settings/settings_path.h"

namespace galemetr {

namespace {


// The right-hand line of the outer frame, and the sunken frame around each bar.
constexpr int kFrameRight = 347;
constexpr int kBarFrameLeft = 100;
constexpr int kBarFrameRight = 254;
constexpr int kBarLeft = 102;

// The pen and brush of one resource's bar: a 1-pixel outline filled in the same colour.
struct BarInk {
  explicit BarInk(Rgb colour)
      : pen(CreatePen(PS_SOLID, 1, ToColorref(colour))), brush(CreateSolidBrush(ToColorref(colour))) {}
  ScopedPen pen;
  ScopedBrush brush;
};

// Every bar's ink, made at the start of a paint and deleted at its end.
struct BarInks {
  const BarInk& of(ResourceKind kind) const { return inks[static_cast<int>(kind)]; }

  BarInk inks[kResourceKindCount] = {
      BarInk(ResourceColour(ResourceKind::Memory)), BarInk(ResourceColour(ResourceKind::Gdi)),
      BarInk(ResourceColour(ResourceKind::User)), BarInk(ResourceColour(ResourceKind::Menu)),
      BarInk(ResourceColour(ResourceKind::String))};
  // The memory used beyond physical memory.
  ScopedBrush virtualMemory{CreateSolidBrush(ToColorref(kVirtualMemoryColour))};
};

// The raised frame around the whole client area, drawn with 2-pixel pens.
void DrawOuterFrame(HDC dc, int bottom) {
  ScopedPen white(CreatePen(PS_SOLID, 2, ReliefWhite()));
  ScopedPen grey(CreatePen(PS_SOLID, 2, ReliefGrey()));
  ScopedSelect keepPen(dc, white.get());
  Line(dc, 1, 1, kFrameRight, 1);
  Line(dc, 1, 1, 1, bottom);
  SelectObject(dc, grey.get());
  Line(dc, kFrameRight, bottom, kFrameRight, 0);
  Line(dc, kFrameRight, bottom, 0, bottom);
  SetPixel(dc, kFrameRight, 0, ReliefLightGrey());
  SetPixel(dc, kFrameRight - 1, 0, ReliefWhite());
  SetPixel(dc, kFrameRight - 1, 1, ReliefLightGrey());
  SetPixel(dc, 0, bottom, ReliefLightGrey());
  SetPixel(dc, 0, bottom - 1, ReliefWhite());
  SetPixel(dc, 1, bottom - 1, ReliefLightGrey());
}

// The 1-pixel pens of the sunken bar frames.
struct FramePens {
  ScopedPen white{CreatePen(PS_SOLID, 1, ReliefWhite())};
  ScopedPen grey{CreatePen(PS_SOLID, 1, ReliefGrey())};
};

void DrawBarFrame(HDC dc, const FramePens& pens, int top) {
  const int bottom = top + 24;
  SelectObject(dc, pens.grey.get());
  Line(dc, kBarFrameLeft, top, kBarFrameRight, top);
  Line(dc, kBarFrameLeft, top, kBarFrameLeft, bottom);
  SelectObject(dc, pens.white.get());
  Line(dc, kBarFrameLeft, bottom, kBarFrameRight, bottom);
  Line(dc, kBarFrameRight, top, kBarFrameRight, bottom);
  SetPixel(dc, kBarFrameRight, top, ReliefLightGrey());
  SetPixel(dc, kBarFrameLeft, bottom, ReliefLightGrey());
}

// Solid red up to physical memory's share of the total, light red for the rest; the pen stays red.
void DrawMemoryBar(HDC dc, const BarInks& inks, const ResourceState& state) {
  const int top = RowTop(ResourceKind::Memory) + 2;
  const int bottom = RowTop(ResourceKind::Memory) + 23;
  const MemoryBarEdges edges = MemoryBarRightEdges(state.MemoryPercent, state.PhysicalPercent);
  Rectangle(dc, kBarLeft, top, edges.redRight, bottom);
  if (!edges.lightRedRight) return;
  SelectObject(dc, inks.virtualMemory.get());
  Rectangle(dc, edges.redRight, top, *edges.lightRedRight, bottom);
}

// The bar shows at most 100 %, and the lowered figure is what the program keeps.
void DrawBar(HDC dc, const BarInks& inks, ResourceKind kind, ResourceState& state) {
  SelectObject(dc, inks.of(kind).pen.get());
  SelectObject(dc, inks.of(kind).brush.get());
  std::int16_t& percent = PercentOf(state, kind);
  percent = ClampedForBar(percent);
  if (kind == ResourceKind::Memory) {
    DrawMemoryBar(dc, inks, state);
    return;
  }
  const int top = RowTop(kind);
  Rectangle(dc, kBarLeft, top + 2, kBarLeft + BarWidth(percent), top + 23);
}

// The bell's black outline laid onto the bar; its white pixels leave the bar as it is.
void DrawBell(HDC dc, HDC pictures, int top) {
  ScopedSelect bell(pictures, BellBitmap);
  BitBlt(dc, 106, top + 7, 12, 12, pictures, 0, 0, SRCAND);
}

void DrawRows(HDC dc, HDC pictures, const BarInks& inks, ResourceState& state, const MonitorSettings& settings) {
  FramePens pens;
  // Kept to be selected back once the rows are drawn.
  ScopedSelect keepPen(dc, pens.grey.get());
  ScopedSelect keepBrush(dc, GetCurrentObject(dc, OBJ_BRUSH));
  for (int row = 0; row < RowCount(state.IsWin31 != 0); ++row) {
    const auto kind = static_cast<ResourceKind>(row);
    DrawBarFrame(dc, pens, RowTop(kind));
    if (!RowIsMeasured(kind, state)) continue;
    DrawBar(dc, inks, kind, state);
    if (IsOverThreshold(kind, state, settings)) DrawBell(dc, pictures, RowTop(kind));
  }
}

// The headings, then each row's label and its 0, 50, 100 scale under the bar's 0 %, 50 % and 100 % points.
void DrawTexts(const ScaledFace& face, bool isWin31) {
  for (const PlacedText& heading : kHeadings) face.Text(heading.x, heading.y, heading.text);
  for (int row = 0; row < RowCount(isWin31); ++row) {
    const auto kind = static_cast<ResourceKind>(row);
    const int top = RowTop(kind);
    face.Text(kRowLabelX, top + kRowLabelDown, RowLabel(kind));
    for (const PlacedText& scale : kRowScale) face.Text(scale.x, top + scale.y, scale.text);
  }
}

// On the machine the program runs on, the memory read-out's unit when it is not KB, flush right under it.
void DrawUnitMark(const ScaledFace& face, const ResourceState& state) {
  if (state.IsModernHost == 0) return;
  const std::wstring_view mark = UnitMark(MemoryReadoutFor(state.FreeMemoryKB, true).unit);
  if (mark.empty()) return;
  SIZE size{};
  GetTextExtentPoint32W(face.TextTarget(), mark.data(), static_cast<int>(mark.size()), &size);
  Text(face.TextTarget(), face.Scaled(kUnitMarkRight) - size.cx,
       face.Scaled(RowTop(ResourceKind::Memory) + kUnitMarkDown), mark);
}

// The settings, read once at start, the metrics folder with them; a write-back that fails is said on standard
// error, the values read staying in force. Old new files of crashed saves are looked for on a thread of its own,
// which ends by itself: a folder of many thousands of names never holds up the window (removing only files older
// than a minute, it cannot meet a save of this run).
void LoadSettingsAtStart(MonitorSettings& settings) {
  const std::filesystem::path file = SettingsFilePath();
  std::thread([file] { RemoveStaleTemporaryFiles(file); }).detach();
  std::string text;
  const SaveResult saved = ReadSettingsAndWriteBack(settings, file, &text);
  TheMetricsFolderChoice = ChooseMetricsFolder(text);
  if (!saved) WriteErrorLine(SaveFailureMessage(file, saved));
}

}  // namespace

void DrawMainWindowFace(ScaledFace& face, HDC pictures, ResourceState& state, const MonitorSettings& settings) {
  BarInks inks;
  HDC art = face.Art();
  HDC dc = face.TextTarget();
  ScopedSelect font(dc, DisplayFontAt(face.Factor()));
  SetBkColor(art, BackgroundColour);
  SetBkColor(dc, BackgroundColour);
  SetTextColor(dc, FaceTextColour());
  DrawOuterFrame(art, OuterFrameBottom(state.IsWin31 != 0));
  DrawRows(art, pictures, inks, state, settings);
  face.Present();
  DrawTexts(face, state.IsWin31 != 0);
  DrawUnitMark(face, state);
}

void DrawMainWindowFace(HDC dc, HDC pictures, ResourceState& state, const MonitorSettings& settings) {
  ScaledFace face(dc);
  DrawMainWindowFace(face, pictures, state, settings);
}

void DrawIconPoseAndBell(HDC dc, HDC pictures, const ResourceState& state) {
  {
    ScopedSelect logo(pictures, state.LogoFrame != 0 ? LogoBitmap1 : LogoBitmap2);
    BitBlt(dc, 0, 0, 36, 36, pictures, 0, 0, SRCCOPY);
  }
  if (state.AlarmActive != 0) {
    // Destination OR NOT source: the black outline comes out white.
    ScopedSelect bell(pictures, BellBitmap);
    BitBlt(dc, 8, 8, 12, 12, pictures, 0, 0, MERGEPAINT);
  }
}

void DrawIconFace(HDC dc, HDC pictures, const ResourceState& state) {
  DrawIconPoseAndBell(dc, pictures, state);
  // No figure until the first discovery has run.
  if (state.DiscoveryPending != 0) return;
  const IconFigure figure = HighestPercentage(state);
  if (figure.colourOf) SetBkColor(dc, ToColorref(ResourceColour(*figure.colourOf)));
  wchar_t text[8];
  const int length = std::swprintf(text, 8, L"%d%%", static_cast<int>(figure.percent));
  if (length > 0) TextOutW(dc, 8, 22, text, length);
}

TMonitorWindow::TMonitorWindow(TWindow* parent, const wchar_t* title, SystemProbe& probe)
    : TWindow(parent, title), probe_(probe) {
  DetectWindowsVersion(TheResourceState, probe);
  DescribeRowsFrom(probe);
  LoadSettingsAtStart(TheMonitorSettings);
  TheResourceState.FreeMemoryKB = ReadFreeMemoryKB(probe);
  const bool isWin31 = TheResourceState.IsWin31 != 0;
  Attr.X = kMainWindowLeft;
  Attr.Y = kMainWindowTop;
  Attr.W = kMainWindowWidth;
  Attr.H = MainWindowHeight(isWin31);
  Attr.Style = WS_BORDER | WS_SYSMENU | WS_MINIMIZEBOX;
  Attr.ExStyle = 0;
  DisplayFont = MakeDisplayFont();
  LogoBitmap1 = LoadBitmapW(ProgramInstance(), GALEMETR_WIDE(IDB_LOGO1));
  LogoBitmap2 = LoadBitmapW(ProgramInstance(), GALEMETR_WIDE(IDB_LOGO2));
  BellBitmap = LoadBitmapW(ProgramInstance(), GALEMETR_WIDE(IDB_BELL));
  FirstPaintDone = 0;
  TheResourceState.ForceSample = 1;
}

TMonitorWindow::~TMonitorWindow() {
  if (HWindow) ReleaseLiveIcon(HWindow);
  DeleteObject(DisplayFont);
  ReleaseScaledDisplayFonts();
  DeleteObject(LogoBitmap1);
  DeleteObject(LogoBitmap2);
  DeleteObject(BellBitmap);
  DisplayFont = nullptr;
  LogoBitmap1 = LogoBitmap2 = BellBitmap = nullptr;
  // The base deletes the buttons and read-outs next: nothing may reach them through the shared names after.
  AboutButton = HelpButton = HistoryButton = OptionsButton = QuitButton = nullptr;
  for (TLedCounter*& counter : ResourceCounters) counter = nullptr;
}

void TMonitorWindow::GetWindowClass(WNDCLASSW& windowClass) {
  // Light grey, or the system's window colour while high contrast is on (on the machine the program runs on).
  FollowHighContrast(TheResourceState.IsModernHost != 0);
  TWindow::GetWindowClass(windowClass);
  windowClass.hbrBackground = BackgroundBrush;
  // No class icon: the window's icon is drawn from the figures.
  windowClass.hIcon = nullptr;
  // A double-click on the GDI or USER row opens the processes' window on a modern host; a described Windows
  // 3.x machine keeps its class as it was.
  if (TheResourceState.IsModernHost != 0) windowClass.style |= CS_DBLCLKS;
  TheResourceState.LogoFrame = 1;
  TheResourceState.HeapsFound = 0;
  TheResourceState.AlarmActive = 0;
  EnableKBHandler();
  if (Application) Application->SetKBHandler(this);
}

void TMonitorWindow::Paint(HDC dc, PAINTSTRUCT& paintInfo) {
  ScopedMemoryDC pictures(dc);
  // Floating is mostly the platform's topmost state; a described 3.0 machine raises the window at every paint.
  if (RaisesItselfWhileFloating(TheResourceState, TheMonitorSettings)) {
    SetWindowPos(HWindow, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  if (IsIconic(HWindow)) {
    DrawIconFace(dc, pictures.get(), TheResourceState);
    return;
  }
  if (FirstPaintDone == 0) TakeFirstFocus();
  const int height = MainClientHeight(TheResourceState.IsWin31 != 0);
  const int factor = PixelScaleOf(HWindow);
  // A paint asked for without an area (a caller of its own) paints the whole face.
  RECT area = paintInfo.rcPaint;
  if (IsRectEmpty(&area)) area = {0, 0, kClientWidth * factor, height * factor};
  ScaledFace face(dc, factor, faceBuffer_, kClientWidth, height, area, BackgroundBrush);
  DrawMainWindowFace(face, pictures.get(), TheResourceState, TheMonitorSettings);
  RefreshReadouts();
}

void TMonitorWindow::SetupWindow() {
  // The children are made at their places for the window's DPI, and the window is sized and placed for it.
  TakeScreenDpi(*this, kClientWidth, MainClientHeight(TheResourceState.IsWin31 != 0));
  TWindow::SetupWindow();
  // The taskbar shows the logo from the start, not the system's default icon.
  RefreshLiveIconWhenChanged(HWindow);
  AttachRowTooltips(HWindow);
  ExposeRowsToScreenReaders();
  StartNotificationIcon();
}

bool TMonitorWindow::Respond(TMessage& message) {
  // The shell's message is registered at run time, so it cannot stand in the table.
  if (message.Message == TaskbarCreatedMessage()) {
    WMTaskbarCreated(message);
    return true;
  }
  return RespondFrom(*this, Responses, message) || TWindow::Respond(message);
}

// The platform never asks a minimised window to paint: the taskbar's icon is drawn at once instead. With an
// icon in the notification area, the minimised window leaves the taskbar and waits there.
void TMonitorWindow::WMSize(TMessage& message) {
  if (message.WParam == SIZE_MINIMIZED) RefreshLiveIconWhenChanged(HWindow);
  DefWndProc(message);
  if (message.WParam == SIZE_MINIMIZED && TheNotificationIcon.Shown()) {
    ShowWindow(HWindow, SW_HIDE);
    // A figure the icon held back while the window showed it is the only one seen now.
    TheNotificationIcon.Refresh(TheResourceState);
  }
}

// Moved to a screen of another DPI (or its scaling changed): the new factor, our own size from the suggested
// corner, the tips' areas and the icons at the new size.
void TMonitorWindow::WMDpiChanged(TMessage& message) {
  FollowDpiChange(*this, message, kClientWidth, MainClientHeight(TheResourceState.IsWin31 != 0));
  DetachRowTooltips();
  AttachRowTooltips(HWindow);
  RefreshLiveIcon(HWindow);
  // The notification area's icon at its size for the new DPI.
  if (TheNotificationIcon.Shown()) TheNotificationIcon.Add(HWindow, TheResourceState);
}

// The buttons ask for their font as they are made: above factor 1, one of their size at it.
void TMonitorWindow::WMGetFont(TMessage& message) { AnswerControlFont(HWindow, message); }

// The user switched high contrast, or another system colour: every window of the program follows.
void TMonitorWindow::WMColoursChanged(TMessage& message) {
  RecolourWindows(HWindow, TheResourceState.IsModernHost != 0);
  DefWndProc(message);
}

void TMonitorWindow::WMDestroy(TMessage& message) {
  TheNotificationIcon.Remove();
  ReleaseLiveIcon(HWindow);
  DetachRowTooltips();
  ForgetHeldDpi(HWindow);
  TWindow::WMDestroy(message);
}

// So that "Hist" has the focus after the first paint, also for a program started minimised once restored.
void TMonitorWindow::TakeFirstFocus() {
  if (HistoryButton && HistoryButton->HWindow) SetFocus(HistoryButton->HWindow);
  EnableKBHandler();
  if (Application) Application->SetKBHandler(this);
  FirstPaintDone = 1;
}

// Only changed digits repaint, later. On a described machine rows without a figure keep showing what they show;
// on the host they show their dashes.
void TMonitorWindow::RefreshReadouts() {
  const bool onTheHost = TheResourceState.IsModernHost != 0;
  for (int row = 0; row < RowCount(TheResourceState.IsWin31 != 0); ++row) {
    const auto kind = static_cast<ResourceKind>(row);
    if (onTheHost || RowIsMeasured(kind, TheResourceState)) ShowReadout(kind, RemainingOf(TheResourceState, kind));
  }
}

}  // namespace galemetr
