// The few file operations the settings file needs from the system, each realised for POSIX and for Win32.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace galemetr::platform_files {

// At most `most` bytes from the start of the file; nothing when it is missing or cannot be read.
std::optional<std::string> ReadAtMost(const std::filesystem::path& file, std::size_t most);

// Where a save of `file` writes: `file` itself, or what a link at `file` finally points to (as an editor saves
// through a link); nothing when a link there leads nowhere.
std::optional<std::filesystem::path> SaveTarget(const std::filesystem::path& file);

enum class NewFileResult { Written, NameTaken, Failed };

// Creates `file` only if nothing at all has that name (never through a link), as a plain file with the
// permissions of `model` when `model` exists, else readable and writable by its owner only; writes `bytes` and
// flushes them to disk. NameTaken when something has the name; on Failed nothing is left.
NewFileResult WriteNewFile(const std::filesystem::path& file, std::string_view bytes,
                           const std::filesystem::path& model);

// Puts `from` in the place of `to` in one step, replacing it, and makes that durable.
bool MoveIntoPlace(const std::filesystem::path& from, const std::filesystem::path& to);

// A regular file, not a link, folder or device.
bool IsPlainFile(const std::filesystem::path& file);

// Whether the system takes a file of this path: its whole length and each name in it.
bool PathFits(const std::filesystem::path& file);

std::uint32_t ThisProcessId();

}  // namespace galemetr::platform_files
