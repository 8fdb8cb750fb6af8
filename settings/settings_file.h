// Reading a whole file as bytes, and replacing a file in one step so that it is never left half written.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace galemetr {

// The file's bytes, or nothing when it is missing or cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file);

// Writes `bytes` to a new file beside `file`, flushes it to disk and then puts it in place of `file` in one step,
// creating the folder when it is missing. A read-only `file` is never replaced. On failure nothing is left
// behind and `file` is as it was; the result says whether the new bytes are in place.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes);

}  // namespace galemetr
