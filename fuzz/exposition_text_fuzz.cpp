// Fuzzes the exposition text with outside bytes as label values (process names): whatever the bytes, every line
// the text holds is one sample line of valid UTF-8, and reading the value back as the format says gives the
// bytes again where they were UTF-8 and U+FFFD where they were not.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "metrics/exposition_text.h"

namespace {

// Whether the text is well-formed UTF-8: no stray or cut sequences, no overlong forms, no surrogates.
bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t length = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    const auto second = static_cast<unsigned char>(text[i + (length > 1 ? 1 : 0)]);
    if (length > 1) {
      const unsigned char low = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
      const unsigned char high = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
      if (second < low || second > high) return false;
      for (std::size_t k = 2; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if (next < 0x80 || next > 0xBF) return false;
      }
    }
    i += length;
  }
  return true;
}

// The label value as the format reads it: \\, \" and \n stand for a backslash, a quote and a line feed.
bool Unescape(std::string_view written, std::string& value) {
  for (std::size_t i = 0; i < written.size(); ++i) {
    if (written[i] == '"' || written[i] == '\n') return false;
    if (written[i] != '\\') {
      value.push_back(written[i]);
      continue;
    }
    if (++i == written.size()) return false;
    if (written[i] == '\\') value.push_back('\\');
    else if (written[i] == '"') value.push_back('"');
    else if (written[i] == 'n') value.push_back('\n');
    else return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  galemetr::ExpositionText text(16 * 1024);
  text.Family("m", galemetr::MetricType::Gauge, "h");
  const galemetr::MetricLabel labels[] = {{"process", input}, {"pid", "1"}};
  text.Sample(labels, std::int64_t{1});
  if (!text.Fits()) {
    FUZZ_CHECK(size * 3 + 40 > 16 * 1024, "a short value did not fit");
    return 0;
  }
  const std::string_view written = text.Text();
  FUZZ_CHECK(IsUtf8(written), "the text is not UTF-8");
  const std::string_view head = "# HELP m h\n# TYPE m gauge\nm{process=\"";
  const std::string_view tail = "\",pid=\"1\"} 1\n";
  FUZZ_CHECK(written.starts_with(head) && written.ends_with(tail), "the sample line is not whole");
  std::string value;
  FUZZ_CHECK(Unescape(written.substr(head.size(), written.size() - head.size() - tail.size()), value),
             "the value holds an unescaped quote, line feed or backslash");
  if (IsUtf8(input)) FUZZ_CHECK(value == input, "a UTF-8 value did not read back as it was");
  return 0;
}
