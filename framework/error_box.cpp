// The program's "Error" message boxes, whose text also goes to standard error.
#include "framework/error_box.h"

#include <string>

#include "framework/text_encoding.h"

namespace galemetr {

namespace {

bool IsLineBreak(wchar_t c) { return c == L'\r' || c == L'\n'; }

// A console takes UTF-16 as it is; anything else (a pipe, a file, Wine's terminal) gets UTF-8 bytes.
void WriteStandardError(const std::wstring& line) {
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
  DWORD mode = 0;
  DWORD written = 0;
  if (GetConsoleMode(error, &mode)) {
    const std::wstring text = line + L"\r\n";
    WriteConsoleW(error, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return;
  }
  const std::string bytes = Utf8FromWide(line) + "\n";
  WriteFile(error, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

// The box's text on one line: each run of line breaks between words becomes one blank.
std::wstring ErrorLine(std::wstring_view text) {
  std::wstring line = L"galemetr: Error: ";
  bool broken = false;
  for (const wchar_t c : text) {
    if (IsLineBreak(c)) {
      broken = true;
      continue;
    }
    if (broken && line.back() != L' ') line.push_back(L' ');
    broken = false;
    line.push_back(c);
  }
  return line;
}

}  // namespace

void WriteErrorLine(std::wstring_view text) { WriteStandardError(ErrorLine(text)); }

void ShowErrorBox(HWND owner, std::wstring_view text, UINT style) {
  WriteErrorLine(text);
  MessageBoxW(owner, std::wstring(text).c_str(), L"Error", style);
}

}  // namespace galemetr
