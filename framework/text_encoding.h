// Conversions between the UTF-8 of the portable core and the UTF-16 of the Win32 calls.
#pragma once

#include <string>
#include <string_view>

namespace galemetr {

std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

}  // namespace galemetr
