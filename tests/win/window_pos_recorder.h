// Records the placements asked of a window while the recorder lives: every WM_WINDOWPOSCHANGING's WINDOWPOS,
// before the platform places the window. A hook on the thread's sent messages, so that the window may be made
// after the recorder.
#pragma once

#include <windows.h>

#include <vector>

namespace galemetr::test {

class WindowPosRecorder {
 public:
  WindowPosRecorder() {
    active_ = this;
    hook_ = SetWindowsHookExW(WH_CALLWNDPROC, &WindowPosRecorder::Hook, nullptr, GetCurrentThreadId());
  }
  ~WindowPosRecorder() {
    if (hook_) UnhookWindowsHookEx(hook_);
    active_ = nullptr;
  }
  WindowPosRecorder(const WindowPosRecorder&) = delete;
  WindowPosRecorder& operator=(const WindowPosRecorder&) = delete;

  bool hooked() const { return hook_ != nullptr; }

  // The placements asked of the window, in order.
  std::vector<WINDOWPOS> RequestsOf(HWND window) const {
    std::vector<WINDOWPOS> found;
    for (const WINDOWPOS& position : requests_) {
      if (position.hwnd == window) found.push_back(position);
    }
    return found;
  }

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && active_ && sent->message == WM_WINDOWPOSCHANGING) {
      WINDOWPOS position = *reinterpret_cast<const WINDOWPOS*>(sent->lParam);
      position.hwnd = sent->hwnd;
      active_->requests_.push_back(position);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }

  static inline WindowPosRecorder* active_ = nullptr;
  HHOOK hook_ = nullptr;
  std::vector<WINDOWPOS> requests_;
};

// A request that changes the window's place in the z-order, and one that neither moves nor sizes it.
inline bool ChangesZOrder(const WINDOWPOS& position) { return (position.flags & SWP_NOZORDER) == 0; }
inline bool InPlace(const WINDOWPOS& position) {
  return (position.flags & (SWP_NOMOVE | SWP_NOSIZE)) == (SWP_NOMOVE | SWP_NOSIZE);
}

}  // namespace galemetr::test
