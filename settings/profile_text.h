// The profile (INI) reader and writer on a file's text held in memory, with the 16-bit profile functions' rules.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace galemetr {

// The value of `key` in `section` as an unsigned 16-bit number: `defaultValue` when the section or the key is
// missing; otherwise the leading decimal digits of the value (16-bit accumulation, so longer digit strings keep
// their low 16 bits), and 0 for a value that does not begin with a digit. Names match without regard to case.
std::uint16_t ReadProfileInt(std::string_view text, std::string_view section, std::string_view key,
                             std::uint16_t defaultValue);

// The value of `key` in `section` with the blanks around it taken off; nothing when the section or the key is
// missing. Names match without regard to case.
std::optional<std::string_view> ReadProfileValue(std::string_view text, std::string_view section,
                                                 std::string_view key);

// Sets `key` in `section` to `value`: an existing key's line is rewritten where it stands, a missing key is
// appended at the end of its section, a missing section at the end of the text. Every other byte is kept.
void WriteProfileString(std::string& text, std::string_view section, std::string_view key, std::string_view value);

}  // namespace galemetr
