// The Windows entry function of galemetr.exe.
#include <windows.h>

#include "app/program_entry.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return galemetr::RunGaleMetr(); }
