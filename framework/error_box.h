// The program's "Error" message boxes, whose text also goes to standard error.
#pragma once

#include <windows.h>

#include <string_view>

namespace galemetr {

// Writes "galemetr: Error: <text>" as one line to standard error when the process has one (a terminal, a file
// it was redirected to), so that the message is not lost where nobody can see the box; then shows the box
// captioned "Error" with the style given and returns when it is closed. No console is ever made for it.
void ShowErrorBox(HWND owner, std::wstring_view text, UINT style);

// Only the line on standard error, for an error that stops nothing and needs no answer.
void WriteErrorLine(std::wstring_view text);

}  // namespace galemetr
