// UTF-16 settings files turned into profile text and back without the loss of a single code unit.
#include "settings/settings_file_encoding.h"

#include <cstddef>
#include <cstdint>

namespace galemetr {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigMark = "\xFE\xFF";

bool IsHighSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

std::uint32_t UnitAt(std::string_view bytes, std::size_t at, bool bigEndian) {
  const auto first = static_cast<unsigned char>(bytes[at]);
  const auto second = static_cast<unsigned char>(bytes[at + 1]);
  return bigEndian ? (first << 8 | second) : (second << 8 | first);
}

void AppendUnit(std::string& bytes, std::uint32_t unit, bool bigEndian) {
  const char high = static_cast<char>(unit >> 8);
  const char low = static_cast<char>(unit & 0xFF);
  bytes.push_back(bigEndian ? high : low);
  bytes.push_back(bigEndian ? low : high);
}

// UTF-8 extended to lone surrogates, which it writes as three bytes of their own, so that any sequence of code
// units has exactly one text and comes back from it. ASCII stays one byte; every other byte is 0x80 or more.
void AppendCodePoint(std::string& text, std::uint32_t point) {
  if (point < 0x80) {
    text.push_back(static_cast<char>(point));
  } else if (point < 0x800) {
    text.push_back(static_cast<char>(0xC0 | point >> 6));
    text.push_back(static_cast<char>(0x80 | (point & 0x3F)));
  } else if (point < 0x10000) {
    text.push_back(static_cast<char>(0xE0 | point >> 12));
    text.push_back(static_cast<char>(0x80 | (point >> 6 & 0x3F)));
    text.push_back(static_cast<char>(0x80 | (point & 0x3F)));
  } else {
    text.push_back(static_cast<char>(0xF0 | point >> 18));
    text.push_back(static_cast<char>(0x80 | (point >> 12 & 0x3F)));
    text.push_back(static_cast<char>(0x80 | (point >> 6 & 0x3F)));
    text.push_back(static_cast<char>(0x80 | (point & 0x3F)));
  }
}

std::string TextFromUnits(std::string_view units, bool bigEndian) {
  std::string text;
  text.reserve(units.size());
  for (std::size_t at = 0; at + 1 < units.size(); at += 2) {
    const std::uint32_t unit = UnitAt(units, at, bigEndian);
    if (IsHighSurrogate(unit) && at + 3 < units.size() && IsLowSurrogate(UnitAt(units, at + 2, bigEndian))) {
      const std::uint32_t low = UnitAt(units, at + 2, bigEndian);
      AppendCodePoint(text, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
      at += 2;
    } else {
      AppendCodePoint(text, unit);
    }
  }
  return text;
}

// How many bytes the sequence starting with `lead` takes; 1 for a byte that starts none (the writer adds only
// ASCII, so that is never met in a text we decoded, and such a byte is written as a code unit of its own).
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF7) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

std::string UnitsFromText(std::string_view text, bool bigEndian) {
  std::string units;
  units.reserve(text.size() * 2);
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = SequenceLength(lead);
    if (at + length > text.size()) length = 1;
    std::uint32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t next = 1; next < length; ++next) {
      point = point << 6 | (static_cast<unsigned char>(text[at + next]) & 0x3F);
    }
    if (point >= 0x10000) {
      AppendUnit(units, 0xD800 + ((point - 0x10000) >> 10), bigEndian);
      AppendUnit(units, 0xDC00 + ((point - 0x10000) & 0x3FF), bigEndian);
    } else {
      AppendUnit(units, point, bigEndian);
    }
    at += length;
  }
  return units;
}

}  // namespace

SettingsText DecodeSettingsFile(std::string_view fileBytes) {
  SettingsText decoded;
  if (fileBytes.starts_with(kUtf8Mark)) {
    decoded.encoding = SettingsEncoding::Utf8WithMark;
    decoded.text = fileBytes.substr(kUtf8Mark.size());
    return decoded;
  }
  const bool little = fileBytes.starts_with(kUtf16LittleMark);
  if (!little && !fileBytes.starts_with(kUtf16BigMark)) {
    decoded.text = fileBytes;
    return decoded;
  }
  decoded.encoding = little ? SettingsEncoding::Utf16LittleEndian : SettingsEncoding::Utf16BigEndian;
  std::string_view units = fileBytes.substr(2);
  if (units.size() % 2 != 0) {
    // One character, assigned as a character: a copy from the view made GCC 12 warn of overlapping bytes
    // (-Wrestrict, a false alarm of its string code inlined at -O2 and above).
    decoded.oddLastByte.assign(1, units.back());
    units.remove_suffix(1);
  }
  decoded.text = TextFromUnits(units, !little);
  return decoded;
}

std::string EncodeSettingsFile(const SettingsText& decoded) {
  switch (decoded.encoding) {
    case SettingsEncoding::Utf8WithMark:
      return std::string(kUtf8Mark) + decoded.text;
    case SettingsEncoding::Utf16LittleEndian:
      return std::string(kUtf16LittleMark) + UnitsFromText(decoded.text, false) + decoded.oddLastByte;
    case SettingsEncoding::Utf16BigEndian:
      return std::string(kUtf16BigMark) + UnitsFromText(decoded.text, true) + decoded.oddLastByte;
    case SettingsEncoding::Bytes:
      break;
  }
  return decoded.text;
}

}  // namespace galemetr
