// When the live icon is made: once for a new window, then only when what it shows has changed.
#pragma once

#include <windows.h>

namespace galemetr {

// Gives the window a new live icon (RefreshLiveIcon) unless the icon it shows is the one last handed from here
// and TheResourceState shows the same face (LiveIconFace) as that icon. Without a window it does nothing.
void RefreshLiveIconWhenChanged(HWND window);

}  // namespace galemetr
