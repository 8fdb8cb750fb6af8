// The console entry function of galemetrc.exe: the same program as galemetr.exe, for cmd.exe and PowerShell.
#include <windows.h>

#include "app/program_entry.h"

namespace {

// The command line after the program's name, as wWinMain is given it.
const wchar_t* ArgumentsAfterProgramName(const wchar_t* line) {
  bool quoted = false;
  for (; *line != L'\0'; ++line) {
    if (*line == L'"') quoted = !quoted;
    if (!quoted && (*line == L' ' || *line == L'\t')) break;
  }
  while (*line == L' ' || *line == L'\t') ++line;
  return line;
}

}  // namespace

int wmain() {
  return galemetr::RunGaleMetr(GetModuleHandleW(nullptr), ArgumentsAfterProgramName(GetCommandLineW()), SW_SHOWDEFAULT);
}
