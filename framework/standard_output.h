// Text to the process's standard output: the pipe or file an agent or a shell gave it, else the console of the
// process that started it.
#pragma once

#include <string_view>

namespace galemetr {

// Writes the UTF-8 text as it is (its LF line ends included) to standard output where the process has one (a
// pipe, a file, Wine's terminal); a console gets it in UTF-16. A program started from a console without
// standard handles (a window program from cmd.exe) attaches to that console for it. No console is made.
// False when the text could not be written anywhere.
bool WriteStandardOutput(std::string_view text);

}  // namespace galemetr
