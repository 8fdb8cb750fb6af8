// The one window class that every window of the program shares.
#pragma once

#include <windows.h>

namespace galemetr {

inline constexpr const wchar_t* kFrameworkClassName = L"GaleMetrWindow";

// Whether the class is registered for this module.
bool IsFrameworkClassRegistered(HINSTANCE instance);

// Removes the class so that the next window registers it again with its own GetWindowClass. Only possible while
// no window of the class exists; tests use it so that each test starts as the program does.
bool UnregisterFrameworkClass(HINSTANCE instance);

}  // namespace galemetr
