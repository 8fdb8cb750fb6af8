// One line to the process's standard error, where it has one.
#include "framework/standard_error.h"

#include <windows.h>

#include <string>

#include "framework/text_encoding.h"

namespace galemetr {

// Writes one line in the encoding its target needs; without a usable handle it does nothing, and
// failed writes are ignored.
void WriteStandardErrorLine(std::wstring_view line) {
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
  DWORD mode = 0;
  DWORD written = 0;
  // GetConsoleMode succeeds only for a console, so it tells one from a file or pipe; the mode
  // itself is not used.
  if (GetConsoleMode(error, &mode)) {
    const std::wstring text = std::wstring(line) + L"\r\n";
    WriteConsoleW(error, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return;
  }
  const std::string bytes = Utf8FromWide(line) + "\n";
  WriteFile(error, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace galemetr
