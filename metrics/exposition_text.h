// Prometheus' text exposition format written into one buffer reserved once: families, samples, escaped labels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace galemetr {

struct MetricLabel {
  std::string_view Name;
  // Any bytes: a backslash, a double quote and a line feed are escaped, bytes that are not UTF-8 become U+FFFD.
  std::string_view Value;
};

enum class MetricType { Gauge, Counter };

// The whole text of one exposition. Nothing in it allocates once it is made: a text that would outgrow the
// capacity stops growing and says so (Fits), so that a caller never publishes a text cut short.
class ExpositionText {
 public:
  explicit ExpositionText(std::size_t capacity);

  // Empties the text for the next exposition; the capacity stays.
  void Clear();

  // Names the family the next samples belong to. Its HELP and TYPE lines are written with its first sample,
  // so a family without samples leaves no lines. Name and help are the program's own texts, used as given.
  void Family(std::string_view name, MetricType type, std::string_view help);

  // One sample of the current family, with its labels in the order given; LF ends every line, and no line
  // has a timestamp.
  void Sample(std::span<const MetricLabel> labels, std::int64_t value);
  void Sample(std::span<const MetricLabel> labels, double value);
  void Sample(std::int64_t value) { Sample({}, value); }
  void Sample(double value) { Sample({}, value); }

  // A label every sample ends with from now on (a session's, which keeps its series apart from another
  // session's in the same folder); the name is the program's own, the value is escaped like any other.
  void ShareLabel(std::string_view name, std::string_view value);

  std::string_view Text() const { return text_; }
  // False once something did not fit: the text is then not a whole exposition.
  bool Fits() const { return fits_; }

 private:
  void StartSample(std::span<const MetricLabel> labels);
  void Append(std::string_view part);
  void AppendLabel(std::string_view name, std::string_view value);
  void AppendLabelValue(std::string_view value);
  void AppendNumber(std::int64_t value);
  void AppendNumber(double value);

  std::string text_;
  std::size_t capacity_;
  bool fits_ = true;
  std::string_view familyName_;
  MetricType familyType_ = MetricType::Gauge;
  std::string_view familyHelp_;
  bool familyWritten_ = true;
  std::string sharedLabelName_;
  std::string sharedLabelValue_;
};

}  // namespace galemetr
