// Reading the settings file within a size limit, and replacing it in one step so that it is never left half
// written, mixed with another save's bytes, or written through a link planted beside it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "settings/settings_file_platform.h"

namespace galemetr {

// Every real settings file is a few hundred bytes; a larger file is refused, so that nothing in it can make the
// program read, hold or search more than this.
inline constexpr std::size_t kMaxSettingsFileBytes = 1024 * 1024;

// A new file of ours that a save left behind (a crash mid-save) is removed once it is this old; a younger one
// may be another copy's save in progress.
inline constexpr std::chrono::seconds kStaleTemporaryAge{60};

// A save made with every retry (at most this long) while another program's open handle stands in the way: a
// reader's, an indexer's or a virus scanner's handle is brief.
inline constexpr std::chrono::milliseconds kBusyRetryTime{2000};

// Why a save did not take place.
enum class SaveFailure {
  None,
  TooLarge,      // the bytes are over kMaxSettingsFileBytes
  PathTooLong,   // the system does not take the path
  NotAFile,      // a folder, a device, a pipe
  Unreachable,   // a link that leads nowhere, a loop
  ReadOnly,
  Unreadable,    // the file is there but cannot be read (or is over the limit): it is never replaced
  InUse,         // another program kept it from being replaced for all of kBusyRetryTime
  NoFreeName,    // every name tried for the new file was taken
  CannotWrite,   // the new file could not be made or written (a folder that cannot be written, a full disk)
};

// Whether a save took place, and if not, why. True when saved.
struct SaveResult {
  SaveFailure failure = SaveFailure::None;
  // What the file is, where the system says (a device, a pipe, a file held open): the message names it.
  platform_files::PathCause cause = platform_files::PathCause::None;
  explicit operator bool() const { return failure == SaveFailure::None; }
};

// The user's sentence for a failed save: the file named, and the reason.
std::wstring SaveFailureMessage(const std::filesystem::path& file, SaveFailure failure);
// The same with the cause the system gave, in the words of the program's one table of causes.
std::wstring SaveFailureMessage(const std::filesystem::path& file, const SaveResult& result);

// The file's bytes; nothing when it is missing, cannot be read, is not a plain file on a disk, or holds more
// than kMaxSettingsFileBytes.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file);

// Why ReadWholeFile gave nothing, as the reason a save does not replace the file: None when nothing at all has
// the file's name (a read giving nothing then stands for an empty file).
SaveResult WhyNotRead(const std::filesystem::path& file);

// Writes `bytes` to a new file of a name no one can guess, beside the file (beside what it points to, when it
// is a link), flushes it to disk and then puts it in place of the file in one step, keeping the file's
// permissions where the system can (not under Wine: there a new file has Wine's mode); makes the folder when
// it is missing. Refused, changing nothing on disk: a read-only file, a folder or device, a link leading
// nowhere, more than kMaxSettingsFileBytes, or a path the system does not take.
SaveResult WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes);

// Where a save's new file takes the token of its name from: the system's unpredictable numbers, or a test's own.
using TokenSource = std::function<std::uint64_t()>;
SaveResult WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes, const TokenSource& nextToken);

// The name of a save's new file beside the file: "<file's name>.<16 hexadecimal digits of `token`>.tmp", the
// file's name cut short where the whole would be longer than the system takes for a name.
std::filesystem::path TemporaryFilePath(const std::filesystem::path& file, std::uint64_t token);

// How many old new files one start tries to remove at most: a folder of planted names never holds up the start,
// and what a crash leaves is one file a crash.
inline constexpr int kMostRemovalsPerStart = 32;

// Removes, from the folder of the file (or of what it points to), the plain files whose names are those of
// TemporaryFilePath and that were last written kStaleTemporaryAge or more ago, at most kMostRemovalsPerStart of
// them. Nothing else is touched: not a link of such a name, nor what it leads to, nor a second name of another
// file. Names are matched in the listing and only those that match are opened.
void RemoveStaleTemporaryFiles(const std::filesystem::path& file);

}  // namespace galemetr
