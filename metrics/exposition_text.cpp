// Prometheus' text exposition format written into one buffer reserved once: families, samples, escaped labels.
#include "metrics/exposition_text.h"

#include <charconv>
#include <cmath>

namespace galemetr {
namespace {

// Text grows through Append, which checks the room left and, once a piece is refused, drops what
// follows until Clear. Family only stores its arguments; StartSample writes the waiting header
// lines and then the name and labels, and Sample adds the number and the line feed. A family must
// therefore be named before its samples. Label values go through the UTF-8 check and the escapes,
// names and help texts do not, and a label given to ShareLabel outlasts Clear.
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0 when it does not start with one
// (a stray continuation byte, a sequence cut short, an overlong form, a surrogate, a code point past U+10FFFF).
std::size_t Utf8SequenceLength(std::string_view text) {
  // The cast keeps bytes from 0x80 up positive where char is signed. `text` must not be empty,
  // since its first byte is read at once.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // The second byte carries the narrower limits: ED A0 80 would be the surrogate U+D800, and its
    // A0 is above 9F, so the result is 0.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Must come before byte(1), because indexing a string_view checks no bounds.
  if (text.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

std::string_view TypeWord(MetricType type) { return type == MetricType::Counter ? "counter" : "gauge"; }

}  // namespace

ExpositionText::ExpositionText(std::size_t capacity) : capacity_(capacity) { text_.reserve(capacity); }

void ExpositionText::Clear() {
  text_.clear();
  fits_ = true;
  familyWritten_ = true;
}

void ExpositionText::Family(std::string_view name, MetricType type, std::string_view help) {
  // Name and help are kept as views, so their characters must live until the family's last sample;
  // ShareLabel copies its texts instead.
  familyName_ = name;
  familyType_ = type;
  familyHelp_ = help;
  familyWritten_ = false;
}

void ExpositionText::Sample(std::span<const MetricLabel> labels, std::int64_t value) {
  StartSample(labels);
  AppendNumber(value);
  Append("\n");
}

void ExpositionText::Sample(std::span<const MetricLabel> labels, double value) {
  StartSample(labels);
  AppendNumber(value);
  Append("\n");
}

void ExpositionText::StartSample(std::span<const MetricLabel> labels) {
  if (!familyWritten_) {
    familyWritten_ = true;
    Append("# HELP ");
    Append(familyName_);
    Append(" ");
    Append(familyHelp_);
    Append("\n# TYPE ");
    Append(familyName_);
    Append(" ");
    Append(TypeWord(familyType_));
    Append("\n");
  }
  Append(familyName_);
  const bool shared = !sharedLabelName_.empty();
  if (!labels.empty() || shared) {
    Append("{");
    for (std::size_t i = 0; i < labels.size(); ++i) {
      if (i > 0) Append(",");
      AppendLabel(labels[i].Name, labels[i].Value);
    }
    // Goes last, with a comma only after other labels: kind="gdi" and a shared session="1" give
    // {kind="gdi",session="1"}.
    if (shared) {
      if (!labels.empty()) Append(",");
      AppendLabel(sharedLabelName_, sharedLabelValue_);
    }
    Append("}");
  }
  Append(" ");
}

void ExpositionText::AppendLabel(std::string_view name, std::string_view value) {
  Append(name);
  Append("=\"");
  AppendLabelValue(value);
  Append("\"");
}

void ExpositionText::ShareLabel(std::string_view name, std::string_view value) {
  sharedLabelName_ = name;
  sharedLabelValue_ = value;
}

void ExpositionText::Append(std::string_view part) {
  if (!fits_) return;
  // The size never exceeds the capacity, so the subtraction cannot wrap. With 8 of 10 bytes used,
  // a part of 3 is refused whole.
  if (part.size() > capacity_ - text_.size()) {
    fits_ = false;
    return;
  }
  text_.append(part);
}

void ExpositionText::AppendLabelValue(std::string_view value) {
  while (!value.empty()) {
    const char c = value.front();
    const std::size_t length = Utf8SequenceLength(value);
    if (length == 0) {
      Append(kReplacementCharacter);
      // Skips one byte only, so an E2 followed by "A" becomes U+FFFD and the "A" is still read.
      value.remove_prefix(1);
      continue;
    }
    if (c == '\\') {
      Append("\\\\");
    } else if (c == '"') {
      Append("\\\"");
    } else if (c == '\n') {
      Append("\\n");
    } else {
      Append(value.substr(0, length));
    }
    value.remove_prefix(length);
  }
}

void ExpositionText::AppendNumber(std::int64_t value) {
  // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run out
  // of room.
  char digits[24];
  const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, value);
  Append(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
}

void ExpositionText::AppendNumber(double value) {
  // std::to_chars would write "nan" and "inf", not the format's own spellings.
  if (std::isnan(value)) return Append("NaN");
  if (std::isinf(value)) return Append(value > 0 ? "+Inf" : "-Inf");
  // The shortest text that reads back as the same number.
  char digits[32];
  const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, value);
  Append(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
}

}  // namespace galemetr
