// The few file operations the settings file needs from the system, each realised for POSIX and for Win32.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace galemetr::platform_files {

// The longest name of one file that the system takes (in its own character units).
inline constexpr std::size_t kLongestName = 255;

// Whether the system counts a name's length in bytes of UTF-8 (Linux, and Wine, whose drives are the host's
// folders) rather than in UTF-16 units (Windows).
bool NamesAreCountedInBytes();

enum class PathKind {
  Missing,      // nothing at all has the name
  PlainFile,    // a regular file on a disk, itself or where links at the name lead
  NotPlain,     // a folder, a device, a pipe or a socket
  Unreachable,  // something is there that cannot be followed or reached: a link leading nowhere, a loop
};

// Why a path is not a plain file that can be read, as far as the system tells: each of these has its own
// sentence in the program's one table of causes (file_causes.h).
enum class PathCause {
  None,
  Folder,
  Device,       // a character or block device, or a name the system takes for one (COM1, com1.scn, CON, PRN)
  Pipe,         // a FIFO, a socket or a named pipe
  LinkNowhere,  // a link that leads nowhere or to itself
  NoAccess,     // the user may not open it: another user's file, or a folder that forbids it
  HeldOpen,     // another program holds it open without sharing it
};

// What a path really is. The read, the save and the clean-up all ask this, so that a link, a device or a file
// of another name is recognised the same way by each.
struct PathFacts {
  PathKind kind = PathKind::Missing;
  PathCause cause = PathCause::None;  // for NotPlain and Unreachable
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

// Why a plain file cannot be opened for reading: HeldOpen, NoAccess, or None when it can (it is then too large).
PathCause WhyUnreadable(const std::filesystem::path& file);

enum class NewFileResult { Written, NameTaken, Failed };

// Creates `file` only if nothing at all has that name (never through a link), as a plain file with the
// permissions of `model` when `model` exists, else readable and writable by its owner only; writes `bytes` and
// flushes them to disk. NameTaken when something has the name; on Failed nothing is left.
NewFileResult WriteNewFile(const std::filesystem::path& file, std::string_view bytes,
                           const std::filesystem::path& model);

// Removes a new file of ours that could not be put in place.
void RemoveNewFile(const std::filesystem::path& file);

// Writes `bytes` over the plain file `file` itself (all of it, cut to their length) and flushes them: for a file
// of more than one name, which a new file put in its place would split from its other names.
bool OverwriteInPlace(const std::filesystem::path& file, std::string_view bytes);

enum class MoveResult { Moved, Busy, Failed };

// Puts `from` in the place of `to` (beside it) in one step, replacing `to` when `replacing` and keeping its
// security and attributes, and makes that durable. Busy when another program's open handle on `to` stands in
// the way for now, which a later try may get past.
MoveResult MoveIntoPlace(const std::filesystem::path& from, const std::filesystem::path& to, bool replacing);

enum class RemovalResult {
  Removed,
  Missing,   // nothing has the name
  NotOurs,   // a link, a folder, a device, a pipe, a second name of a file, or what cannot be opened: left as it is
  TooYoung,  // a plain file written less than the age asked ago
};

// The one rule by which the program removes a file it made, for the settings file's clean-up and the metrics
// file alike: `file` is removed only when the very handle the removal goes through describes a plain file of one
// link whose real place is that name in its folder (not reached through a link, not a second name of another
// file), last written `age` or more ago or as much in the future (an age of 0: whenever it was written).
RemovalResult RemoveOurPlainFile(const std::filesystem::path& file, std::chrono::seconds age);

// One entry of a folder as its listing describes it, without the entry being opened.
struct ListedEntry {
  std::filesystem::path name;  // the name alone
  bool maybePlain = false;     // the listing shows neither a folder nor a link nor a special file
  std::chrono::system_clock::time_point written{};
};

// Lists `folder`, giving `visit` the entries whose names `wanted` takes, until `visit` returns false. Nothing
// in the folder is opened, so a folder of many thousands of names costs little more than its listing.
void VisitFolder(const std::filesystem::path& folder,
                 const std::function<bool(const std::filesystem::path::string_type&)>& wanted,
                 const std::function<bool(const ListedEntry&)>& visit);

// Whether the system takes this path for a file of its own: its whole length and each name in it.
bool PathFits(const std::filesystem::path& file);

// A number from the system's generator of unpredictable numbers.
std::uint64_t UnpredictableNumber();

}  // namespace galemetr::platform_files
