// Fuzzes the profile text reader and writer: any text, one write of a key, and what must hold afterwards.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "settings/profile_text.h"

namespace {

using galemetr::ReadProfileInt;
using galemetr::WriteProfileString;

// Names a program would write: spelled in several cases, none holding a line end, '=', ']' or an outer blank.
constexpr std::array<std::string_view, 5> kSections = {"GaleMetr", "galemetr", "GALEMETR", "Other", "x"};
constexpr std::array<std::string_view, 8> kKeys = {"Test Seconds", "test seconds", "User Heap Alarm %",
                                                   "Float on Top", "Float On Top", "Wave Logo", "k", "K2"};
constexpr std::uint16_t kAbsent = 0xBEEF;  // a default no written value in these checks equals by chance

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

// What the write replaced: the bytes between the longest common start and end of the two texts.
std::string_view ReplacedPart(std::string_view before, std::string_view after) {
  const std::size_t shorter = std::min(before.size(), after.size());
  std::size_t start = 0;
  while (start < shorter && before[start] == after[start]) ++start;
  std::size_t end = 0;
  while (end < shorter - start && before[before.size() - 1 - end] == after[after.size() - 1 - end]) ++end;
  return before.substr(start, before.size() - start - end);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string_view section = kSections[input.ConsumeIntegralInRange<std::size_t>(0, kSections.size() - 1)];
  const std::string_view key = kKeys[input.ConsumeIntegralInRange<std::size_t>(0, kKeys.size() - 1)];
  const std::uint16_t value = input.ConsumeIntegral<std::uint16_t>();
  const std::string before = input.ConsumeRemainingBytesAsString();

  std::string text = before;
  WriteProfileString(text, section, key, std::to_string(value));
  FUZZ_CHECK(ReadProfileInt(text, section, key, kAbsent) == value, "the written value reads back");
  FUZZ_CHECK(ReplacedPart(before, text).find_first_of("\r\n") == std::string_view::npos,
             "a write changes one line's text at most; no other line and no line end goes");

  // Every other key of every section reads as it did.
  for (const std::string_view otherSection : kSections) {
    for (const std::string_view otherKey : kKeys) {
      if (SameIgnoringCase(otherSection, section) && SameIgnoringCase(otherKey, key)) continue;
      FUZZ_CHECK(ReadProfileInt(before, otherSection, otherKey, kAbsent) ==
                     ReadProfileInt(text, otherSection, otherKey, kAbsent),
                 "another key's value is unchanged");
    }
  }

  const std::string once = text;
  WriteProfileString(text, section, key, std::to_string(value));
  FUZZ_CHECK(text == once, "writing the same value again changes nothing");
  return 0;
}
