// One line to the process's standard error, where it has one.
#pragma once

#include <string_view>

namespace galemetr {

// Writes the line and a line end when the process has a standard error (a terminal, a file it was redirected
// to); a console gets UTF-16, anything else UTF-8. No console is ever made for it.
void WriteStandardErrorLine(std::wstring_view line);

}  // namespace galemetr
