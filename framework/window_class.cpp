// The one window class that every window of the program shares.
#include "framework/window_class.h"

namespace galemetr {

bool IsFrameworkClassRegistered(HINSTANCE instance) {
  WNDCLASSW found{};
  return GetClassInfoW(instance, kFrameworkClassName, &found) != FALSE;
}

bool UnregisterFrameworkClass(HINSTANCE instance) {
  return UnregisterClassW(kFrameworkClassName, instance) != FALSE;
}

}  // namespace galemetr
