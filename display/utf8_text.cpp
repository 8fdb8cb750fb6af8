// UTF-8 written from code points.
#include "display/utf8_text.h"

namespace galemetr {

void AppendUtf8(std::string& out, std::uint32_t code) {
  // Replaced before the length is chosen, so a bad code is written as the three bytes EF BF BD and
  // no zero byte is appended.
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    // Three bytes carry 4, 6 and 6 bits: U+20AC becomes E2 82 AC.
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

void AppendUtf8(std::string& out, std::wstring_view text) {
  for (std::size_t index = 0; index < text.size(); ++index) {
    const std::uint32_t unit = static_cast<std::uint16_t>(text[index]);
    // Past the end this is 0, which is no low surrogate, so a high one standing last is written as
    // U+FFFD.
    const std::uint32_t next = index + 1 < text.size() ? static_cast<std::uint16_t>(text[index + 1]) : 0;
    if (unit >= 0xD800 && unit < 0xDC00 && next >= 0xDC00 && next < 0xE000) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600; the extra step then skips the low
      // half.
      AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
      ++index;
    } else {
      AppendUtf8(out, unit == 0 ? 0xFFFD : unit);
    }
  }
}

}  // namespace galemetr
