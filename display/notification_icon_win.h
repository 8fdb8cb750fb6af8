// The main window's notification-area icon on the machine the program runs on: the 16-pixel live face (at the
// small icon's size for the window's DPI, by whole pixels), the tooltip of the figures, a balloon when an alarm
// starts to stand; each handed to the shell only when it changes.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <cstdint>
#include <optional>

#include "display/live_icon_face.h"
#include "display/notification_text.h"
#include "sampling/resource_state.h"
#include "settings/monitor_settings.h"

namespace galemetr {

// The icon is known to the shell by its window and this id, not by a GUID: a GUID ties the icon to the
// program's path, and a program that needs no installer is moved.
inline constexpr UINT kNotificationIconId = 1;
// The message the shell sends the window for the icon: the mouse message in the low word of lParam.
inline constexpr UINT kNotificationIconMessage = WM_APP + 1;

// The call that reaches the shell; a test may put its own in, to see what is handed over and to pass it on.
using NotifyIconCall = BOOL (*)(DWORD message, NOTIFYICONDATAW* data);
// Puts `call` in place of Shell_NotifyIconW; null puts Shell_NotifyIconW back.
void ReplaceNotifyIconCall(NotifyIconCall call);

// When the notification area that took the icon goes away (the shell's process ended), the window waits this
// long after the sample that finds it gone for a TaskbarCreated, with a timer of this id, before it comes back.
inline constexpr UINT_PTR kShellGoneTimerId = 0x5E11;
inline constexpr UINT kShellGoneGraceMs = 3000;

// The message the shell sends every top-level window when its taskbar is made anew (a restarted shell has
// forgotten every icon).
UINT TaskbarCreatedMessage();

// How long a new figure on the icon waits while the window itself is shown. Wine's notification area makes some
// 80 server round trips for each new icon (the program some 14): at a figure that moves every other second, the
// icon would cost more than everything else the shown window does.
inline constexpr std::uint32_t kShownFigureWaitMs = 30000;

class NotificationIcon {
 public:
  NotificationIcon() = default;
  NotificationIcon(const NotificationIcon&) = delete;
  NotificationIcon& operator=(const NotificationIcon&) = delete;
  ~NotificationIcon();

  // Gives the shell the icon for `window`, showing the state; true when a notification area took it. Also after
  // the shell has been made anew: everything is handed again.
  bool Add(HWND window, const ResourceState& state);
  // Takes the icon away and destroys the one kept; nothing to do when there is none. The balloon's rule starts
  // afresh with the next icon.
  void Remove();
  bool Shown() const { return window_ != nullptr; }
  // The shell took NOTIFYICON_VERSION_4: it tells a selection (NIN_SELECT, NIN_KEYSELECT from Enter or Space
  // after Win+B) and a context menu (WM_CONTEXTMENU, from the right button, Shift+F10 or the menu key) itself,
  // at the icon's place; a shell that did not take it sends only the mouse's button messages.
  bool TellsSelections() const { return tellsSelections_; }
  // Whether the notification area's window that took the icon has gone since (its process ended).
  bool ShellGone() const;
  // At the end of the wait for a new taskbar: takes the icon away and true when the shell is still gone.
  bool LetGoOfAGoneShell();

  // After every sample on the machine the program runs on, while the icon is shown: the balloon's rule, the face
  // and tooltip (each handed only when changed), and a balloon for the alarms that started to stand.
  // For GDI and USER the balloon names the process from `probe`'s latest readings.
  void ShowSample(const ResourceState& state, const MonitorSettings& settings, SystemProbe& probe);

  // Hands the shell a face that differs from the one last handed, with the latest tooltip. A tooltip that changed
  // under the same face is handed only while the pointer rests on the icon: the shell shows it nowhere else, and
  // the free amount in it changes at almost every sample. While the window is shown (visible and not minimised)
  // its own rows show every figure: a new figure on the icon then waits until kShownFigureWaitMs have passed
  // since the last face handed (by the sample's tick), the bell and the first figure never wait.
  void Refresh(const ResourceState& state);
  // The pointer moved over the icon: from now for a while the tooltip is kept current at every sample, and a
  // stale one is handed at once, before the shell shows it.
  void PointerOver(const ResourceState& state);
  void ShowBalloon(const BalloonText& balloon);
  // While the icon's menu is up the shell holds an empty tooltip, which no shell shows: Wine's shows the tip
  // again half a second after the pointer's next move over the icon, and there it covers the menu's lowest items.
  // Released, the tip is handed back.
  void HoldTip();
  void ReleaseTip(const ResourceState& state);

 private:
  NOTIFYICONDATAW Data(UINT flags) const;
  // The tooltip while there are no figures yet: the window's title.
  TrayTip TipFor(const ResourceState& state) const;

  bool PointerRests() const;
  // Hands what is asked for; the face with `icon`. False when the shell did not take it.
  bool Hand(bool newFace, const LiveIconFace& face, const TrayTip& tip, const ResourceState& state);

  // Whether a new face must wait: the window shows the figures, and only the figure changed, lately.
  bool FigureWaits(const LiveIconFace& face, const ResourceState& state) const;

  HWND window_ = nullptr;
  HICON icon_ = nullptr;
  // The sample tick at which the face last handed was handed.
  std::uint32_t faceTick_ = 0;
  // The notification area's window when the icon was taken; null where the shell's has another class.
  HWND tray_ = nullptr;
  // The timer of kShellGoneTimerId runs.
  bool waitingForShell_ = false;
  // When the pointer last moved over the icon; none since the icon was added.
  std::optional<DWORD> pointerTick_;
  std::optional<LiveIconFace> face_;
  TrayTip tip_;
  bool tipHeld_ = false;
  BalloonRule rule_;
  bool tellsSelections_ = false;
};

// The program's one icon, kept by the main window.
extern NotificationIcon TheNotificationIcon;


}  // namespace galemetr
