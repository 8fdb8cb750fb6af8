// When the live icon is made: once for a new window, then only when what it shows has changed.
#include "display/live_icon_handover.h"

#include <optional>

#include "display/live_icon.h"
#include "display/live_icon_face.h"

namespace galemetr {

namespace {

// The icon last handed from here, the window it went to and the face it shows.
struct HandedIcon {
  HWND window;
  HICON icon;
  LiveIconFace face;
};
std::optional<HandedIcon> LastHanded;

HICON CurrentIconOf(HWND window) {
  return reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_BIG, 0));
}

}  // namespace

void RefreshLiveIconWhenChanged(HWND window) {
  if (!window) return;
  const LiveIconFace face = LiveIconFaceOf(TheResourceState);
  // Another window, or an icon given some other way since, is not the picture remembered here.
  if (LastHanded && LastHanded->window == window && LastHanded->face == face &&
      LastHanded->icon == CurrentIconOf(window)) {
    return;
  }
  RefreshLiveIcon(window);
  LastHanded = HandedIcon{window, CurrentIconOf(window), face};
}

}  // namespace galemetr
