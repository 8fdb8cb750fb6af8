// UTF-8 written from code points, for texts made from the program's UTF-16 words or from HTML references.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace galemetr {

// Appends one code point; 0, a surrogate or one beyond U+10FFFF becomes U+FFFD.
void AppendUtf8(std::string& out, std::uint32_t code);

// Appends UTF-16 text; a surrogate pair is one code point, a lone surrogate U+FFFD.
void AppendUtf8(std::string& out, std::wstring_view text);

}  // namespace galemetr
