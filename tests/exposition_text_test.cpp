// Tests of the exposition text: family lines once and only with samples, label escaping of outside bytes,
// numbers, and a text that would outgrow its buffer never passing for a whole one.
#include "metrics/exposition_text.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace galemetr {
namespace {

// The expected text is compared whole, so a header written twice, in another order or for the
// wrong family fails here.
TEST(ExpositionText, WritesHelpAndTypeOnceBeforeTheFirstSampleAndNothingForAnEmptyFamily) {
  ExpositionText text(1024);
  text.Family("a_total", MetricType::Counter, "Things counted.");
  text.Sample(std::int64_t{3});
  // The next Family call comes with no sample in between, so the header has to be held back until
  // a first Sample shows that it is needed. Written at once, it would leave empty_ratio in the
  // text below.
  text.Family("empty_ratio", MetricType::Gauge, "Never sampled.");
  text.Family("b_ratio", MetricType::Gauge, "Shares.");
  const MetricLabel x[] = {{"resource", "x"}};
  const MetricLabel y[] = {{"resource", "y"}, {"kind", "gdi"}};
  // Both samples fall under one header, and their labels come out in array order, parted by
  // commas.
  text.Sample(x, 0.25);
  text.Sample(y, 1.0);
  EXPECT_TRUE(text.Fits());
  EXPECT_EQ(text.Text(),
            "# HELP a_total Things counted.\n"
            "# TYPE a_total counter\n"
            "a_total 3\n"
            "# HELP b_ratio Shares.\n"
            "# TYPE b_ratio gauge\n"
            "b_ratio{resource=\"x\"} 0.25\n"
            "b_ratio{resource=\"y\",kind=\"gdi\"} 1\n");
  text.Clear();
  EXPECT_EQ(text.Text(), "");
}

TEST(ExpositionText, EscapesLabelValuesAndReplacesBytesThatAreNotUtf8) {
  struct Case {
    const char* name;
    // Held as std::string and not as a C string, because the NUL case carries a byte that would
    // otherwise end the value early.
    std::string value;
    std::string written;
  };
  // Each byte that cannot be decoded becomes its own U+FFFD, written EF BF BD. The cut name "ab"
  // E2 82 therefore grows from 4 bytes to 8: two letters and two replacements of three bytes. The
  // surrogate gives three replacements and the value past U+10FFFF four.
  const Case cases[] = {
      {"plain", "explorer.exe", "explorer.exe"},
      {"backslash", "C:\\app.exe", "C:\\\\app.exe"},
      {"double quote", "a\"b", "a\\\"b"},
      {"line feed", "a\nb", "a\\nb"},
      {"carriage return and tab stay", "a\r\tb", "a\r\tb"},
      {"two- three- and four-byte UTF-8 stay", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"a name cut inside a character", "ab\xE2\x82", "ab\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"a stray continuation byte", "a\x80z", "a\xEF\xBF\xBDz"},
      {"Latin-1 bytes", "caf\xE9", "caf\xEF\xBF\xBD"},
      {"an overlong slash", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"a surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"a NUL byte stays", std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpositionText text(1024);
    text.Family("m", MetricType::Gauge, "h");
    const MetricLabel labels[] = {{"process", c.value}};
    text.Sample(labels, std::int64_t{1});
    EXPECT_EQ(text.Text(), "# HELP m h\n# TYPE m gauge\nm{process=\"" + c.written + "\"} 1\n");
  }
}

TEST(ExpositionText, NumbersAreWrittenShortestAndExact) {
  struct Case {
    const char* name;
    double value;
    const char* written;
  };
  const Case cases[] = {
      {"a ratio", 0.42, "0.42"},
      {"one", 1.0, "1"},
      {"zero", 0.0, "0"},
      {"seconds with milliseconds", 1766303193.125, "1766303193.125"},
      {"a large figure", 34359738368.0, "34359738368"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpositionText text(256);
    text.Family("m", MetricType::Gauge, "h");
    text.Sample(c.value);
    EXPECT_EQ(text.Text(), std::string("# HELP m h\n# TYPE m gauge\nm ") + c.written + "\n");
  }
  // 9007199254740993 is 2^53 + 1, which a double cannot hold, so its last digit survives only if
  // integers are written without passing through one.
  ExpositionText integers(256);
  integers.Family("m", MetricType::Gauge, "h");
  integers.Sample(std::int64_t{-1});
  integers.Sample(std::int64_t{9007199254740993});
  EXPECT_EQ(integers.Text(), "# HELP m h\n# TYPE m gauge\nm -1\nm 9007199254740993\n");
}

TEST(ExpositionText, ATextThatOutgrowsItsCapacityStopsAndSaysItDoesNotFit) {
  // "# HELP m h\n# TYPE m gauge\nm 1\n" is 30 bytes.
  ExpositionText exact(30);
  // The two header lines take 11 and 15 bytes and the sample 4, which fills the capacity to its
  // last byte: no room is kept for a terminator.
  exact.Family("m", MetricType::Gauge, "h");
  exact.Sample(std::int64_t{1});
  EXPECT_TRUE(exact.Fits());
  EXPECT_EQ(exact.Text().size(), 30u);

  // The header's 26 bytes would fit, and the sample's 4 no longer do. How much of the text remains
  // is left open: only its bound and the answer of Fits are held to.
  ExpositionText oneShort(29);
  oneShort.Family("m", MetricType::Gauge, "h");
  oneShort.Sample(std::int64_t{1});
  EXPECT_FALSE(oneShort.Fits());
  EXPECT_LE(oneShort.Text().size(), 29u);
  // Clear also takes back the overflow, so one object can serve again after a text that was too
  // long.
  oneShort.Clear();
  EXPECT_TRUE(oneShort.Fits());
}

}  // namespace
}  // namespace galemetr
