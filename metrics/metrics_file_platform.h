// The few file operations the metrics file needs from the system, each realised for POSIX and for Win32.
#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

namespace galemetr::platform_metrics {

// Writes `bytes` as a new file of that name, created only where nothing has the name, so never through a link;
// whatever had the name is removed (a link itself, never what it points to) and the creation tried once more.
std::error_code WriteNewFile(const std::filesystem::path& file, std::string_view bytes);

enum class MoveResult { Moved, HeldOpen, Failed };

// Puts `from` in the place of `to` in one step, replacing it. HeldOpen where the system refuses because a
// reader has `to` open (Win32 without delete sharing); nothing has changed then.
MoveResult MoveOver(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& error);

// Removes the file; a file that is not there is no failure.
void RemoveFile(const std::filesystem::path& file);

// Waits a little before the next attempt.
void PauseBeforeRetry();

}  // namespace galemetr::platform_metrics
