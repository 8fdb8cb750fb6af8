// The program's one table of causes: why a file it was asked to read or write is refused, in the words every
// message uses (the settings file's save, the scenario file, the metrics file).
#pragma once

#include <string_view>

#include "settings/settings_file_platform.h"

namespace galemetr {

// "it is a device, not a file", "another program holds it open": a clause that follows the file's name and a
// colon. None (nothing known) gives "it cannot be read".
std::string_view CauseText(platform_files::PathCause cause);

}  // namespace galemetr
