// The program's run from entry to exit status.
#pragma once

namespace galemetr {

// Runs the program and returns its exit status.
int RunGaleMetr();

}  // namespace galemetr
