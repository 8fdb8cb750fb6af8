// The tooltips of the main window's rows on a modern host: free memory and the alarm's unit, and for GDI and USER
// the limit that bites and its count.
#include "display/row_tooltips_win.h"

#include <commctrl.h>

#include <array>
#include <cstddef>
#include <cstring>

#include "display/memory_readout.h"
#include "display/monitor_window.h"
#include "display/window_scale_win.h"
#include "framework/application.h"
#include "sampling/gui_object_history.h"
#include "sampling/gui_object_limit.h"
#include "sampling/resource_state.h"
#include "sampling/sampling_cycle.h"
#include "settings/monitor_settings.h"

namespace galemetr {

namespace {

// A row reaches from its top to the next row's, across the whole face.
constexpr std::int16_t kRowPitch = 49;
constexpr std::int16_t kFaceWidth = 348;
constexpr ResourceKind kRowsWithTips[] = {ResourceKind::Memory, ResourceKind::Gdi, ResourceKind::User};
// Wide enough for the longest line; a second line names the one that is full sooner.
constexpr int kTipWidth = 640;

// Per entry of kRowsWithTips, whether its row has a tool.
using RowsWithTools = std::array<bool, std::size(kRowsWithTips)>;

struct RowTooltips {
  SystemProbe* source = nullptr;
  HWND control = nullptr;
  HWND owner = nullptr;  // hidden: keeps the control off the taskbar
  // The window the tools lie on and which rows have one; no tools without a control.
  HWND window = nullptr;
  RowsWithTools tools{};
  // The text of the tip about to show; the control copies it.
  wchar_t text[kTipTextSize] = L"";
};
RowTooltips TheRowTooltips;

RowsWithTools RowsWithATip() {
  RowsWithTools rows{};
  if (TheResourceState.IsModernHost == 0) return rows;
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = RowIsMeasured(kRowsWithTips[i], TheResourceState);
  return rows;
}

void AddRowTool(HWND control, HWND window, ResourceKind kind) {
  TTTOOLINFOW tool{};
  // The size every version of the control takes, with or without a manifest.
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  // No TTF_SUBCLASS: the window relays its mouse messages itself.
  tool.uFlags = 0;
  tool.hwnd = window;
  tool.uId = static_cast<UINT_PTR>(kind);
  tool.rect = ClientRectAt(Rect16{0, static_cast<std::int16_t>(RowTop(kind)), kFaceWidth,
                                  static_cast<std::int16_t>(RowTop(kind) + kRowPitch)},
                           PixelScaleOf(window));
  tool.lpszText = LPSTR_TEXTCALLBACKW;
  SendMessageW(control, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

bool IsTheLimit(const OutlookOwner& owner, const GuiLimitReport& report) {
  if (owner.IsSession() || report.IsSession) return owner.IsSession() == report.IsSession;
  return owner.Process->ProcessId == report.ProcessId;
}

// A second line when another process (or the session) will be full before the limit that bites.
void AddSoonerLine(GuiObjectKind kind, const GuiLimitReport& report, char* text, std::size_t room) {
  const GuiObjectHistory* history = TheRowTooltips.source->GuiObjectOutlooks();
  const std::optional<OutlookOwner> soonest = history ? history->Soonest(kind) : std::nullopt;
  if (!soonest || IsTheLimit(*soonest, report)) return;
  const std::size_t used = std::strlen(text);
  if (used + 2 >= room) return;
  text[used] = '\n';
  char unnamed[24];
  const char* who =
      soonest->IsSession() ? "Session" : ProcessName(soonest->Process->ImageName, soonest->Process->ProcessId, unnamed);
  DescribeOutlook(who, *soonest->Outlook, kind, std::span<char>(text + used + 1, room - used - 1));
}

// A last line when Windows takes the registry's quota at an end of its range: "USER quota 18,000 (registry 30,000)".
void AddHeldQuotaLine(GuiObjectKind kind, char* text, std::size_t room) {
  const GuiObjectHistory* history = TheRowTooltips.source->GuiObjectOutlooks();
  if (!history) return;
  const std::size_t used = std::strlen(text);
  if (used + 2 >= room) return;
  DescribeHeldQuota(kind, history->Quotas().Of(kind), std::span<char>(text + used + 1, room - used - 1));
  if (text[used + 1] != '\0') text[used] = '\n';
}

}  // namespace

void DescribeRowsFrom(SystemProbe& probe) { TheRowTooltips.source = &probe; }

void DescribeRowInWords(ResourceKind kind, bool withRowName, std::span<wchar_t> text) {
  if (text.empty()) return;
  text[0] = L'\0';
  char utf8[kTipTextSize];
  if (kind == ResourceKind::Memory) {
    const auto describe = withRowName ? DescribeMemoryRow : DescribeMemoryFigures;
    describe(TheResourceState.FreeMemoryKB, TheMonitorSettings.GlobalMemoryAlarm, std::span<char>(utf8));
  } else {
    const GuiLimitReport* report = TheRowTooltips.source ? TheRowTooltips.source->LimitThatBites(kind) : nullptr;
    if (!report) return;
    const GuiObjectKind objects = kind == ResourceKind::Gdi ? GuiObjectKind::Gdi : GuiObjectKind::User;
    DescribeGuiLimit(*report, objects, utf8);
    AddSoonerLine(objects, *report, utf8, sizeof utf8);
    AddHeldQuotaLine(objects, utf8, sizeof utf8);
  }
  if (MultiByteToWideChar(CP_UTF8, 0, utf8, -1, text.data(), static_cast<int>(text.size())) == 0) text[0] = L'\0';
}

void AttachRowTooltips(HWND window) {
  const RowsWithTools wanted = RowsWithATip();
  const bool any = wanted != RowsWithTools{};
  const bool asTheyAre = TheRowTooltips.control ? TheRowTooltips.window == window && TheRowTooltips.tools == wanted
                                                : !any;
  if (asTheyAre) return;
  // Rows change seldom (the first sample, a platform that stops counting): the control is made anew for them.
  DetachRowTooltips();
  if (!any || !window) return;
  // Loads comctl32 and registers the tooltip class: version 6 (with a manifest) registers nothing before this
  // call, and without the call nothing makes the program load comctl32 at all (Wine has the class anyway).
  const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
  InitCommonControlsEx(&classes);
  // Not owned by the main window: Wine keeps a window that owns another from becoming topmost, and the tips'
  // requests for text go to the tools' window anyway. Owned all the same, by a hidden window of its own: a
  // taskbar gives every shown top-level window without an owner a button, and Wine's ignores the tool-window
  // style that keeps Windows' from it. DetachRowTooltips destroys both with the window. Always tips: a monitor
  // is seldom the active window.
  HWND owner = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", nullptr, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                               ProgramInstance(), nullptr);
  if (!owner) return;
  HWND control = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, TOOLTIPS_CLASSW, nullptr,
                                 WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                 CW_USEDEFAULT, owner, nullptr, ProgramInstance(), nullptr);
  if (!control) {
    DestroyWindow(owner);
    return;
  }
  TheRowTooltips.owner = owner;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    if (wanted[i]) AddRowTool(control, window, kRowsWithTips[i]);
  }
  SendMessageW(control, TTM_SETMAXTIPWIDTH, 0, kTipWidth);
  TheRowTooltips.control = control;
  TheRowTooltips.window = window;
  TheRowTooltips.tools = wanted;
}

void DetachRowTooltips() {
  if (TheRowTooltips.control) DestroyWindow(TheRowTooltips.control);
  if (TheRowTooltips.owner) DestroyWindow(TheRowTooltips.owner);
  TheRowTooltips.control = nullptr;
  TheRowTooltips.owner = nullptr;
  TheRowTooltips.window = nullptr;
  TheRowTooltips.tools = {};
}

void RelayToRowTooltips(const TMessage& message) {
  if (!TheRowTooltips.control || message.Window != TheRowTooltips.window) return;
  MSG relayed{message.Window, message.Message, message.WParam, message.LParam, static_cast<DWORD>(GetMessageTime()), {}};
  GetCursorPos(&relayed.pt);
  SendMessageW(TheRowTooltips.control, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}

bool AnswerRowTooltip(TMessage& message) {
  auto* request = reinterpret_cast<NMTTDISPINFOW*>(message.LParam);
  if (!request || !TheRowTooltips.control || request->hdr.hwndFrom != TheRowTooltips.control ||
      request->hdr.code != TTN_GETDISPINFOW) {
    return false;
  }
  DescribeRowInWords(static_cast<ResourceKind>(request->hdr.idFrom), true, TheRowTooltips.text);
  request->hinst = nullptr;
  request->lpszText = TheRowTooltips.text;
  return true;
}

// The main window's one response to notifications: the rows' tips; any other goes on to the default.
void TMonitorWindow::WMNotify(TMessage& message) {
  if (!AnswerRowTooltip(message)) DefWndProc(message);
}

// The tips see the mouse over the window; the default processing follows as for any other window.
void TMonitorWindow::WMMouse(TMessage& message) {
  RelayToRowTooltips(message);
  DefWndProc(message);
}

}  // namespace galemetr
