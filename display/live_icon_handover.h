// When the live icons are made: once for a new window, then each only when what it shows has changed.
#pragma once

#include <windows.h>

namespace galemetr {

// Gives the window a new big and a new small live icon (RefreshLiveIcon), each unless the icon it shows is the
// one last handed from here and TheResourceState gives it the same face (LiveIconFace) as that icon. Without a
// window it does nothing.
void RefreshLiveIconWhenChanged(HWND window);

}  // namespace galemetr
