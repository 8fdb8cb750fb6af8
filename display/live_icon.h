// The main window's live icon: the icon steps drawn into a bitmap and handed to the window as its big and small
// icon, since the platform never asks a minimised window to paint.
#pragma once

#include <windows.h>

#include "display/live_icon_face.h"
#include "sampling/resource_state.h"

namespace galemetr {

inline constexpr int kLiveIconSize = 36;

// A new icon `size` pixels square showing the icon steps for the given state, drawn for that size over the
// factor (the 36-pixel picture, or the 32- or 16-pixel face) and stretched by that whole factor; the caller
// destroys it.
HICON MakeLiveIcon(const ResourceState& state, int size = kLiveIconSize, int factor = 1);

// The window's two icons: the big one at the system's icon size, the small one at its small-icon size, each at
// the DPI the window is drawn for (the system's without a window).
enum class LiveIconKind { Big, Small };
int LiveIconSizeOf(LiveIconKind kind, HWND window = nullptr);
// The whole factor an icon of the kind and size shows its face at: the big icon's face is drawn for 32 pixels,
// the small one's for 16.
int LiveIconFactorOf(LiveIconKind kind, int size);
// The icon of the kind for the window, at its size and factor there, and the face it shows.
HICON MakeLiveIconFor(LiveIconKind kind, HWND window, const ResourceState& state);
LiveIconFace LiveIconFaceFor(LiveIconKind kind, HWND window, const ResourceState& state);

// Gives the window icons showing TheResourceState, a big one at the system's icon size and a small one at its
// small-icon size, and destroys the ones they replace, except the icon of the other pose of the face now shown:
// while the streamer waves, that one is handed again at its turn instead of being drawn again. Does nothing
// without a window.
void RefreshLiveIcon(HWND window);
// The same for one of the two icons only.
void RefreshLiveIcon(HWND window, LiveIconKind kind);

// Takes the live icons from the window and destroys them and the icon kept for the other pose; nothing to do when
// there are none.
void ReleaseLiveIcon(HWND window);

}  // namespace galemetr
