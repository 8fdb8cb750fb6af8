// Text to the process's standard output, or the console of the process that started it.
#include "framework/standard_output.h"

#include <windows.h>

#include <string>

#include "framework/text_encoding.h"

namespace galemetr {
namespace {

bool IsHandle(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

bool WriteTo(HANDLE output, std::string_view text) {
  DWORD mode = 0;
  DWORD written = 0;
  if (GetConsoleMode(output, &mode)) {
    const std::wstring wide = WideFromUtf8(text);
    return WriteConsoleW(output, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) != 0;
  }
  return WriteFile(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) != 0 &&
         written == text.size();
}

// The console of the parent (cmd.exe, PowerShell) when this window program was given no standard handles.
HANDLE ParentConsoleOutput() {
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return nullptr;
  HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  return IsHandle(console) ? console : nullptr;
}

}  // namespace

bool WriteStandardOutput(std::string_view text) {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (IsHandle(output)) return WriteTo(output, text);
  const HANDLE console = ParentConsoleOutput();
  if (!console) return false;
  const bool written = WriteTo(console, text);
  CloseHandle(console);
  return written;
}

}  // namespace galemetr
