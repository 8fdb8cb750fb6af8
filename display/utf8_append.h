// A UTF-8 text (a process's image name) appended as wide characters to any text that takes wide pieces.
#pragma once

#include <cstddef>
#include <string_view>

namespace galemetr {

// `text.Append(std::wstring_view)` takes each character; a byte that starts no character stands for U+FFFD.
template <class Text>
void AppendUtf8(Text& text, std::string_view utf8) {
  std::size_t index = 0;
  while (index < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[index]);
    const int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
    char32_t code = extra == 0 ? lead : extra == 1 ? lead & 0x1Fu : extra == 2 ? lead & 0x0Fu : lead & 0x07u;
    bool whole = extra >= 0 && index + extra < utf8.size();
    for (int more = 1; whole && more <= extra; ++more) {
      const auto next = static_cast<unsigned char>(utf8[index + more]);
      whole = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3Fu);
    }
    index += whole ? static_cast<std::size_t>(extra) + 1 : 1;
    if (!whole) code = 0xFFFD;
    if (sizeof(wchar_t) == 2 && code > 0xFFFF) {
      const wchar_t pair[] = {static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10)),
                              static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF))};
      text.Append(std::wstring_view(pair, 2));
    } else {
      const wchar_t single = static_cast<wchar_t>(code);
      text.Append(std::wstring_view(&single, 1));
    }
  }
}

}  // namespace galemetr
