// The main window's notification-area icon: the shell calls, and what is handed over when.
#include "display/notification_icon_win.h"

#include <cwchar>

#include "display/live_icon.h"

namespace galemetr {

NotificationIcon TheNotificationIcon;

namespace {

// How long after the pointer's last move over the icon its tooltip is still kept current: the shell shows a
// tooltip for a few seconds, and the pointer resting on it sends no moves.
constexpr DWORD kPointerRestMs = 10000;

NotifyIconCall ShellCall = nullptr;

BOOL CallShell(DWORD message, NOTIFYICONDATAW& data) {
  return ShellCall ? ShellCall(message, &data) : Shell_NotifyIconW(message, &data);
}

template <std::size_t N>
void CopyInto(wchar_t (&field)[N], const wchar_t* text) {
  std::wcsncpy(field, text, N - 1);
  field[N - 1] = L'\0';
}

}  // namespace

void ReplaceNotifyIconCall(NotifyIconCall call) { ShellCall = call; }

UINT TaskbarCreatedMessage() {
  static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
  return message;
}

NotificationIcon::~NotificationIcon() {
  if (icon_) DestroyIcon(icon_);
}

NOTIFYICONDATAW NotificationIcon::Data(UINT flags) const {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = window_;
  data.uID = kNotificationIconId;
  data.uFlags = flags;
  return data;
}

TrayTip NotificationIcon::TipFor(const ResourceState& state) const {
  TrayTip tip = TrayTipText(state);
  if (!tip.View().empty()) return tip;
  wchar_t title[kTrayTipCapacity] = L"";
  GetWindowTextW(window_, title, static_cast<int>(kTrayTipCapacity));
  tip.Append(title);
  return tip;
}

bool NotificationIcon::Add(HWND window, const ResourceState& state) {
  if (window_ && window_ != window) Remove();
  window_ = window;
  face_.reset();
  pointerTick_.reset();
  tip_ = TipFor(state);
  const LiveIconFace face = LiveIconFaceFor(LiveIconKind::Small, window_, state);
  HICON icon = MakeLiveIconFor(LiveIconKind::Small, window_, state);
  NOTIFYICONDATAW data = Data(NIF_MESSAGE | NIF_ICON | NIF_TIP);
  data.uCallbackMessage = kNotificationIconMessage;
  data.hIcon = icon;
  CopyInto(data.szTip, tip_.CString());
  // A shell that is slow to answer can fail the call and still have taken the icon: then it can be modified.
  const bool taken = CallShell(NIM_ADD, data) || CallShell(NIM_MODIFY, data);
  if (icon_) DestroyIcon(icon_);
  icon_ = icon;
  if (!taken) {
    window_ = nullptr;
    return false;
  }
  face_ = face;
  faceTick_ = state.LastSampleTick;
  // The keyboard's notifications come only with the version asked for.
  NOTIFYICONDATAW version = Data(0);
  version.uVersion = NOTIFYICON_VERSION_4;
  tellsSelections_ = CallShell(NIM_SETVERSION, version) != FALSE;
  tray_ = FindWindowW(L"Shell_TrayWnd", nullptr);
  return true;
}

bool NotificationIcon::ShellGone() const { return window_ && tray_ && !IsWindow(tray_); }

bool NotificationIcon::LetGoOfAGoneShell() {
  waitingForShell_ = false;
  if (!ShellGone()) return false;
  Remove();
  return true;
}

void NotificationIcon::Remove() {
  // The icon goes with its window, also one the shell refused: a monitor of leaks keeps none past its use.
  if (icon_) DestroyIcon(icon_);
  icon_ = nullptr;
  if (!window_) return;
  NOTIFYICONDATAW data = Data(0);
  CallShell(NIM_DELETE, data);
  window_ = nullptr;
  tellsSelections_ = false;
  tray_ = nullptr;
  face_.reset();
  rule_ = BalloonRule{};
}

bool NotificationIcon::PointerRests() const {
  return pointerTick_ && GetTickCount() - *pointerTick_ < kPointerRestMs;
}

bool NotificationIcon::Hand(bool newFace, const LiveIconFace& face, const TrayTip& tip, const ResourceState& state) {
  // With version 4 the shell shows the standard tooltip only when asked to.
  NOTIFYICONDATAW data = Data(NIF_TIP | (tellsSelections_ ? NIF_SHOWTIP : 0) | (newFace ? NIF_ICON : 0));
  HICON icon = newFace ? MakeLiveIconFor(LiveIconKind::Small, window_, state) : nullptr;
  data.hIcon = icon;
  CopyInto(data.szTip, tipHeld_ ? L"" : tip.CString());
  if (!CallShell(NIM_MODIFY, data)) {
    // Not taken: handed again at the next sample.
    if (icon) DestroyIcon(icon);
    return false;
  }
  // The shell keeps its own copy of the icon.
  if (newFace) {
    if (icon_) DestroyIcon(icon_);
    icon_ = icon;
    face_ = face;
    faceTick_ = state.LastSampleTick;
  }
  tip_ = tip;
  return true;
}

bool NotificationIcon::FigureWaits(const LiveIconFace& face, const ResourceState& state) const {
  if (!face_ || face_->Bell != face.Bell || face_->FigureShown != face.FigureShown) return false;
  if (state.LastSampleTick - faceTick_ >= kShownFigureWaitMs) return false;
  return IsWindowVisible(window_) && !IsIconic(window_);
}

void NotificationIcon::Refresh(const ResourceState& state) {
  if (!window_) return;
  const LiveIconFace face = LiveIconFaceFor(LiveIconKind::Small, window_, state);
  const bool newFace = face_ != face && !FigureWaits(face, state);
  if (!newFace && !PointerRests()) return;
  const TrayTip tip = TipFor(state);
  if (!newFace && tip_ == tip) return;
  Hand(newFace, face, tip, state);
}

void NotificationIcon::PointerOver(const ResourceState& state) {
  if (!window_) return;
  pointerTick_ = GetTickCount();
  Refresh(state);
}

void NotificationIcon::HoldTip() {
  if (!window_ || tipHeld_) return;
  tipHeld_ = true;
  NOTIFYICONDATAW data = Data(NIF_TIP);
  CallShell(NIM_MODIFY, data);
}

void NotificationIcon::ReleaseTip(const ResourceState& state) {
  if (!tipHeld_) return;
  tipHeld_ = false;
  if (!window_) return;
  tip_ = TipFor(state);
  NOTIFYICONDATAW data = Data(NIF_TIP);
  CopyInto(data.szTip, tip_.CString());
  CallShell(NIM_MODIFY, data);
}

void NotificationIcon::ShowBalloon(const BalloonText& balloon) {
  if (!window_) return;
  NOTIFYICONDATAW data = Data(NIF_INFO);
  CopyInto(data.szInfoTitle, balloon.Title.CString());
  CopyInto(data.szInfo, balloon.Text.CString());
  data.dwInfoFlags = NIIF_WARNING;
  CallShell(NIM_MODIFY, data);
}

void NotificationIcon::ShowSample(const ResourceState& state, const MonitorSettings& settings, SystemProbe& probe) {
  if (!window_) return;
  // Nothing reaches a shell that has gone; a new one says so with TaskbarCreated, else the window comes back.
  if (ShellGone()) {
    if (!waitingForShell_) waitingForShell_ = SetTimer(window_, kShellGoneTimerId, kShellGoneGraceMs, nullptr) != 0;
    return;
  }
  const AlarmOnsets onsets = TakeAlarmOnsets(rule_, state, settings);
  Refresh(state);
  if (onsets.Any()) ShowBalloon(BalloonTextFor(onsets, state, &probe));
}

}  // namespace galemetr
