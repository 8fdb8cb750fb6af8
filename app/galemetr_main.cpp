// The Windows entry function of galemetr.exe.
#include <windows.h>

#include "app/program_entry.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int showCommand) {
  return galemetr::RunGaleMetr(instance, commandLine, showCommand);
}
