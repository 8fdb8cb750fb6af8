// When the live icons are made: once for a new window, then each only when what it shows has changed.
#include "display/live_icon_handover.h"

#include <optional>

#include "display/live_icon.h"
#include "display/live_icon_face.h"

namespace galemetr {

namespace {

// The icon of one kind last handed from here, the window it went to and the face it shows.
struct HandedIcon {
  HWND window;
  HICON icon;
  LiveIconFace face;
};
std::optional<HandedIcon> LastHandedBig;
std::optional<HandedIcon> LastHandedSmall;

HICON CurrentIconOf(HWND window, LiveIconKind kind) {
  const WPARAM which = kind == LiveIconKind::Big ? ICON_BIG : ICON_SMALL;
  return reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, which, 0));
}

void HandOverWhenChanged(HWND window, LiveIconKind kind, std::optional<HandedIcon>& last) {
  const LiveIconFace face = LiveIconFaceFor(kind, window, TheResourceState);
  // Another window, or an icon given some other way since, is not the picture remembered here.
  if (last && last->window == window && last->face == face && last->icon == CurrentIconOf(window, kind)) return;
  RefreshLiveIcon(window, kind);
  last = HandedIcon{window, CurrentIconOf(window, kind), face};
}

}  // namespace

void RefreshLiveIconWhenChanged(HWND window) {
  if (!window) return;
  HandOverWhenChanged(window, LiveIconKind::Big, LastHandedBig);
  HandOverWhenChanged(window, LiveIconKind::Small, LastHandedSmall);
}

}  // namespace galemetr
