// The program's one table of causes: why a file it was asked to read or write is refused.
#include "settings/file_causes.h"

namespace galemetr {

std::string_view CauseText(platform_files::PathCause cause) {
  using platform_files::PathCause;
  switch (cause) {
    case PathCause::None: break;
    case PathCause::Folder: return "it is a folder, not a file";
    case PathCause::Device: return "it is a device, not a file";
    case PathCause::Pipe: return "it is a pipe, not a file";
    case PathCause::LinkNowhere: return "it is a link that leads nowhere or cannot be followed";
    case PathCause::NoAccess: return "this user may not open it (another user's file, or a folder that forbids it)";
    case PathCause::HeldOpen: return "another program holds it open";
  }
  return "it cannot be read";
}

}  // namespace galemetr
