// The program's "Error" message boxes, whose text also goes to standard error.
#include "framework/error_box.h"

#include <string>

#include "framework/standard_error.h"

namespace galemetr {

namespace {

bool IsLineBreak(wchar_t c) { return c == L'\r' || c == L'\n'; }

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

void WriteErrorLine(std::wstring_view text) { WriteStandardErrorLine(ErrorLine(text)); }

void ShowErrorBox(HWND owner, std::wstring_view text, UINT style) {
  WriteErrorLine(text);
  MessageBoxW(owner, std::wstring(text).c_str(), L"Error", style);
}

}  // namespace galemetr
