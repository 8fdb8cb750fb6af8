// The few file operations the settings file needs from the system, each realised for POSIX and for Win32.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace galemetr::platform_files {

// The longest name of one file that the system takes (in its own character units).
inline constexpr std::size_t kLongestName = 255;

enum class PathKind {
  Missing,      // nothing at all has the name
  PlainFile,    // a regular file on a disk, itself or where links at the name lead
  NotPlain,     // a folder, a device, a pipe or a socket
  Unreachable,  // something is there that cannot be followed or reached: a link leading nowhere, a loop
};

// What a path really is. The read, the save and the clean-up all ask this, so that a link, a device or a file
// of another name is recognised the same way by each.
struct PathFacts {
  PathKind kind = PathKind::Missing;
  // Where the file really is (what links lead to), as the system names it; the path itself when missing.
  std::filesystem::path real;
  std::uint32_t links = 0;  // the names the file has (hard links)
  bool readOnly = false;
  std::chrono::system_clock::time_point written{};
};

PathFacts Inspect(const std::filesystem::path& file);

// At most `most` bytes from the start of the file; nothing when it is missing, cannot be read, or is anything
// but a plain file on a disk (a device or a pipe would never end or keep the reader waiting).
std::optional<std::string> ReadAtMost(const std::filesystem::path& file, std::size_t most);

enum class NewFileResult { Written, NameTaken, Failed };

// Creates `file` only if nothing at all has that name (never through a link), as a plain file with the
// permissions of `model` when `model` exists, else readable and writable by its owner only; writes `bytes` and
// flushes them to disk. NameTaken when something has the name; on Failed nothing is left.
NewFileResult WriteNewFile(const std::filesystem::path& file, std::string_view bytes,
                           const std::filesystem::path& model);

// Removes a new file of ours that could not be put in place.
void RemoveNewFile(const std::filesystem::path& file);

enum class MoveResult { Moved, Busy, Failed };

// Puts `from` in the place of `to` (beside it) in one step, replacing `to` when `replacing` and keeping its
// security and attributes, and makes that durable. Busy when another program's open handle on `to` stands in
// the way for now, which a later try may get past.
MoveResult MoveIntoPlace(const std::filesystem::path& from, const std::filesystem::path& to, bool replacing);

// Removes `file` only when it is a plain file at that very name (not reached through a link, not a second
// name of another file) last written `age` or more ago (or as much in the future). Whether it was removed.
bool RemoveIfStalePlainFile(const std::filesystem::path& file, std::chrono::seconds age);

// Whether the system takes this path for a file of its own: its whole length and each name in it.
bool PathFits(const std::filesystem::path& file);

// A number from the system's generator of unpredictable numbers.
std::uint64_t UnpredictableNumber();

}  // namespace galemetr::platform_files
