// The real galemetr.exe started as a child process for end-to-end tests: its windows, its message boxes, its end.
#pragma once

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/win/win_test_support.h"

namespace galemetr::test {

// A file of the source tree as Wine's file functions reach it: a Linux path goes through drive Z:.
inline std::filesystem::path SourceTreeFile(const std::string& relative) {
  std::string path = std::string(GALEMETR_SOURCE_DIR) + "/" + relative;
  if (path.front() == '/') path = "Z:" + path;
  std::replace(path.begin(), path.end(), '/', '\\');
  return std::filesystem::path(path);
}

// Asks again every 20 ms until the condition holds or the time is up; the last answer.
template <typename Condition>
bool Eventually(Condition condition, std::chrono::milliseconds timeout = std::chrono::milliseconds(10000)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

inline std::wstring WindowText(HWND window) {
  wchar_t text[512] = L"";
  GetWindowTextW(window, text, 512);
  return text;
}

inline std::wstring WindowClassName(HWND window) {
  wchar_t name[256] = L"";
  GetClassNameW(window, name, 256);
  return name;
}

// The text of a message box: the static control with id 0xFFFF.
inline std::wstring MessageBoxText(HWND box) {
  wchar_t text[1024] = L"";
  GetDlgItemTextW(box, 0xFFFF, text, 1024);
  return text;
}

// The first top-level window of the process with the class and caption (either may be null: any); null when none.
inline HWND FindWindowOfProcess(DWORD process, const wchar_t* className, const wchar_t* caption) {
  for (HWND window = FindWindowExW(nullptr, nullptr, className, caption); window;
       window = FindWindowExW(nullptr, window, className, caption)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == process) return window;
  }
  return nullptr;
}

class RunningProgram {
 public:
  RunningProgram(const std::filesystem::path& exe, const std::vector<ChildEnvironment>& environment,
                 const std::optional<std::filesystem::path>& standardError = std::nullopt,
                 const std::wstring& arguments = L"")
      : process_(StartProgram(exe, environment, standardError, arguments)),
        id_(process_ ? GetProcessId(process_) : 0) {}
  ~RunningProgram() {
    if (process_) WaitForExit(process_, 0);  // terminates a copy that a failed test left running
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  bool started() const { return process_ != nullptr; }

  // The first top-level window of this process with the class and caption; null when none came in time.
  HWND WaitForWindow(const wchar_t* className, const wchar_t* caption,
                     std::chrono::milliseconds timeout = std::chrono::milliseconds(20000)) const {
    HWND found = nullptr;
    Eventually([&] { return (found = FindOwnWindow(className, caption)) != nullptr; }, timeout);
    return found;
  }

  // The same once it is shown: a window the program fills before it shows it (a message box, the help) is read
  // only then.
  HWND WaitForShownWindow(const wchar_t* className, const wchar_t* caption,
                          std::chrono::milliseconds timeout = std::chrono::milliseconds(20000)) const {
    HWND found = nullptr;
    Eventually([&] {
      found = FindOwnWindow(className, caption);
      return found && IsWindowVisible(found);
    }, timeout);
    return found && IsWindowVisible(found) ? found : nullptr;
  }

  // The main window, once the program has shown it and reached its message loop.
  HWND WaitForMainWindow() const {
    HWND window = nullptr;
    Eventually([&] {
      window = FindOwnWindow(nullptr, L"GVT 1.3");
      return window && IsWindowVisible(window);
    }, std::chrono::milliseconds(20000));
    if (window) WaitForInputIdle(process_, 5000);
    return window;
  }

  // The exit status, or nothing when the program did not end in time (it is then terminated).
  std::optional<DWORD> WaitForEnd(DWORD timeoutMs = 20000) {
    HANDLE process = process_;
    process_ = nullptr;
    return process ? WaitForExit(process, timeoutMs) : std::nullopt;
  }

  std::optional<DWORD> CloseAndWaitForEnd(HWND mainWindow) {
    PostMessageW(mainWindow, WM_CLOSE, 0, 0);
    return WaitForEnd();
  }

 private:
  HWND FindOwnWindow(const wchar_t* className, const wchar_t* caption) const {
    return FindWindowOfProcess(id_, className, caption);
  }

  HANDLE process_;
  DWORD id_;
};

}  // namespace galemetr::test
