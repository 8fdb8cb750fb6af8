// Writing all of a buffer to an open file: shared by the settings file's and the metrics file's system operations.
#pragma once

#include <string_view>

namespace galemetr::platform_files {

// False when the system refuses a write or takes no byte; errno (POSIX) or GetLastError (Win32) says why.
#ifdef _WIN32
bool WriteAll(void* fileHandle, std::string_view bytes);
#else
bool WriteAll(int fd, std::string_view bytes);
#endif

}  // namespace galemetr::platform_files
