// The settings file's encodings: plain bytes, UTF-8 with its mark, UTF-16 with its mark, to and from profile text.
#pragma once

#include <string>
#include <string_view>

namespace galemetr {

enum class SettingsEncoding { Bytes, Utf8WithMark, Utf16LittleEndian, Utf16BigEndian };

// A settings file's content as the profile reader and writer see it: one byte per character for ASCII, so that
// section and key names, '=' and line ends are found as in a plain file; every other character is held so that
// it comes back unchanged.
struct SettingsText {
  SettingsEncoding encoding = SettingsEncoding::Bytes;
  std::string text;
  std::string oddLastByte;  // a UTF-16 file's last byte when its length is odd, kept as it was
};

// By the file's byte order mark: EF BB BF for UTF-8, FF FE and FE FF for UTF-16; any other file is bytes.
SettingsText DecodeSettingsFile(std::string_view fileBytes);

// The file's bytes again, in the encoding it was read in, with its mark.
std::string EncodeSettingsFile(const SettingsText& decoded);

}  // namespace galemetr
