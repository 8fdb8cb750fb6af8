// The main window's live icon: the icon steps drawn into a bitmap and handed to the window as its big and small
// icon, since the platform never asks a minimised window to paint.
#pragma once

#include <windows.h>

#include "sampling/resource_state.h"

namespace galemetr {

inline constexpr int kLiveIconSize = 36;

// A new icon showing the icon steps for the given state; the caller destroys it.
HICON MakeLiveIcon(const ResourceState& state);

// Gives the window a fresh icon drawn from TheResourceState as its big and small icon and destroys the one it
// replaces. Does nothing without a window.
void RefreshLiveIcon(HWND window);

// Takes the live icon from the window and destroys it; nothing to do when there is none.
void ReleaseLiveIcon(HWND window);

}  // namespace galemetr
