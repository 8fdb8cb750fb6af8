// Reading the settings file within a size limit, and replacing it in one step so that it is never left half
// written, mixed with another save's bytes, or written through a link planted beside it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace galemetr {

// Every real settings file is a few hundred bytes; a larger file is refused, so that nothing in it can make the
// program read, hold or search more than this.
inline constexpr std::size_t kMaxSettingsFileBytes = 1024 * 1024;

// A new file of ours that a save left behind (a crash mid-save) is removed once it is this old; a younger one
// may be another copy's save in progress.
inline constexpr std::chrono::seconds kStaleTemporaryAge{60};

// The file's bytes; nothing when it is missing, cannot be read, or holds more than kMaxSettingsFileBytes.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file);

// Writes `bytes` to a new file of a name no one else uses, beside the file (beside what it points to, when it is
// a link), flushes it to disk and then puts it in place of the file in one step, keeping the file's
// permissions; makes the folder when it is missing. Refused, changing nothing on disk: a read-only file,
// more than kMaxSettingsFileBytes, or a path longer than the system takes. The result says whether the new
// bytes are in place.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes);

// The name of a save's new file: "<file's name>.<process id>-<counter>.tmp", beside the file.
std::filesystem::path TemporaryFilePath(const std::filesystem::path& file, std::uint32_t processId,
                                        std::uint32_t counter);

// Removes, from the folder of the file (or of what it points to), the plain files whose names are those of
// TemporaryFilePath and that were last written kStaleTemporaryAge or more ago. Nothing else is touched.
void RemoveStaleTemporaryFiles(const std::filesystem::path& file);

}  // namespace galemetr
