// The profile text reader and writer: value parsing, name matching, where lines are replaced or added, line ends.
#include "settings/profile_text.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace galemetr {
namespace {

using namespace std::string_literals;

constexpr std::string_view kSection = "GaleMetr";
// Comes back when the lookup finds no key. No row of the table below expects 77 as a parsed
// number, so a default can't be mistaken for a value that was read.
constexpr std::uint16_t kDefault = 77;

// The text is a std::string because some rows contain NUL bytes: a literal with the s suffix keeps
// its full length, while a const char* would end at the first NUL.
struct ReadCase {
  const char* name;
  std::string text;
  std::string_view key;
  std::uint16_t expected;
};

// The lookup takes the first section whose name matches, then the first line in it with an equals
// sign and a matching key; a line starting with '[' ends the section. If either is missing, the
// default comes back. A key that is present but has no leading digits gives 0 instead, so "yes",
// "-100" and an empty value don't turn into 77. Parsing skips leading blanks and stops at the
// first non-digit: "4 2" gives 4.
TEST(ReadProfileInt, ValuesAndLookupFollowThe16BitProfileRules) {
  // Overflow keeps the low 16 bits instead of clamping. 10^5000 is a multiple of 65536, so 5,000
  // nines, which are 10^5000 - 1, give 65535. In the same way 70000 - 65536 leaves 4464, and 10^17
  // + 7 leaves 7.
  const std::string nines(5000, '9');
  const ReadCase cases[] = {
      {"empty text", "", "Test Seconds", kDefault},
      {"section missing", "[Other]\r\nTest Seconds=9\r\n", "Test Seconds", kDefault},
      {"key missing", "[GaleMetr]\r\nWave Logo=9\r\n", "Test Seconds", kDefault},
      {"plain number", "[GaleMetr]\r\nTest Seconds=10\r\n", "Test Seconds", 10},
      {"trailing junk", "[GaleMetr]\r\nTest Seconds=5abc\r\n", "Test Seconds", 5},
      {"leading zero", "[GaleMetr]\r\nTest Seconds=05abc\r\n", "Test Seconds", 5},
      {"minus sign", "[GaleMetr]\r\nTest Seconds=-100\r\n", "Test Seconds", 0},
      {"plus sign", "[GaleMetr]\r\nTest Seconds=+7\r\n", "Test Seconds", 0},
      {"word", "[GaleMetr]\r\nTest Seconds=yes\r\n", "Test Seconds", 0},
      {"empty value", "[GaleMetr]\r\nTest Seconds=\r\n", "Test Seconds", 0},
      {"blank value", "[GaleMetr]\r\nTest Seconds=   \r\n", "Test Seconds", 0},
      {"blanks around key and value", "[GaleMetr]\r\n  Test Seconds \t=  42  \r\n", "Test Seconds", 42},
      {"digits then blank then digits", "[GaleMetr]\r\nTest Seconds=4 2\r\n", "Test Seconds", 4},
      {"second equals sign is value text", "[GaleMetr]\r\nTest Seconds=1=2\r\n", "Test Seconds", 1},
      {"largest 16-bit value", "[GaleMetr]\r\nTest Seconds=65535\r\n", "Test Seconds", 65535},
      {"2^16 wraps to 0", "[GaleMetr]\r\nTest Seconds=65536\r\n", "Test Seconds", 0},
      {"70000 keeps its low 16 bits", "[GaleMetr]\r\nTest Seconds=70000\r\n", "Test Seconds", 4464},
      {"10^17 + 7", "[GaleMetr]\r\nTest Seconds=100000000000000007\r\n", "Test Seconds", 7},
      {"5000 nines", "[GaleMetr]\r\nTest Seconds=" + nines + "\r\n", "Test Seconds", 65535},
      {"names in other case", "[gALEmETR]\r\ntest SECONDS=9\r\n", "Test Seconds", 9},
      {"blanks inside the header", "  [  GaleMetr\t]  trailing\r\nTest Seconds=9\r\n", "Test Seconds", 9},
      {"LF line ends", "[GaleMetr]\nTest Seconds=9\n", "Test Seconds", 9},
      {"CR line ends", "[GaleMetr]\rWave Logo=1\rTest Seconds=9\r", "Test Seconds", 9},
      {"a lone CR ends a line in an LF file", "[GaleMetr]\nWave Logo=1\rTest Seconds=9\n", "Test Seconds", 9},
      {"no final line end", "[GaleMetr]\r\nTest Seconds=9", "Test Seconds", 9},
      {"first key wins", "[GaleMetr]\r\nTest Seconds=3\r\nTEST SECONDS=4\r\n", "Test Seconds", 3},
      {"only the first section counts", "[GaleMetr]\r\nWave Logo=0\r\n[GaleMetr]\r\nTest Seconds=4\r\n",
       "Test Seconds", kDefault},
      {"key before any section", "Test Seconds=9\r\n[GaleMetr]\r\n", "Test Seconds", kDefault},
      {"key in a later section", "[GaleMetr]\r\n[Other]\r\nTest Seconds=9\r\n", "Test Seconds", kDefault},
      {"line without equals sign is no key", "[GaleMetr]\r\nTest Seconds\r\nTest Seconds=4\r\n", "Test Seconds",
       4},
      {"a '[' line without ']' ends the section", "[GaleMetr]\r\n[Broken\r\nTest Seconds=9\r\n", "Test Seconds",
       kDefault},
      {"commented-out key", "[GaleMetr]\r\n;Test Seconds=9\r\n", "Test Seconds", kDefault},
      {"NUL after the digits", "[GaleMetr]\r\nTest Seconds=12\0 34\r\n"s, "Test Seconds", 12},
      {"NUL inside the key", "[GaleMetr]\r\nTest\0Seconds=12\r\n"s, "Test Seconds", kDefault},
      {"percent key", "[GaleMetr]\r\nuser heap alarm %=91\r\n", "User Heap Alarm %", 91},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadProfileInt(c.text, kSection, c.key, kDefault), c.expected);
  }
}

struct WriteCase {
  const char* name;
  std::string before;
  std::string after;  // after writing "C=3"
};

// An existing key's line is rebuilt from the file's own spelling of the key, "=" and the new
// value, which drops the blanks and the old value: "  c  =  05abc " becomes "c=3". Without such a
// key, a new line goes after the last non-blank line of the first matching section; without the
// section, both header and key go at the end of the text.
TEST(WriteProfileString, ReplacesInPlaceOrAppendsAndKeepsEveryOtherByte) {
  // An added line copies the first line end in the text, or uses CR LF if there is none. If it
  // follows a last line that lacks a line end, that line gets one first, so the two don't run
  // together. A replaced line keeps its own ending, even when it has none.
  const WriteCase cases[] = {
      {"empty text gets header and key", "", "[GaleMetr]\r\nC=3\r\n"},
      {"value replaced, file's key spelling kept", "[galemetr]\r\n  c  =  05abc \r\nD=1\r\n",
       "[galemetr]\r\nc=3\r\nD=1\r\n"},
      {"first of two equal keys replaced", "[GaleMetr]\r\nC=1\r\nC=2\r\n", "[GaleMetr]\r\nC=3\r\nC=2\r\n"},
      {"appended after the section's last non-blank line", "[GaleMetr]\r\nA=1\r\n\r\n\r\n[Other]\r\nB=2\r\n",
       "[GaleMetr]\r\nA=1\r\nC=3\r\n\r\n\r\n[Other]\r\nB=2\r\n"},
      {"a comment is a non-blank line", "[GaleMetr]\nA=1\n; note\n\n", "[GaleMetr]\nA=1\n; note\nC=3\n\n"},
      {"appended under a lone header", "[GaleMetr]\r\n", "[GaleMetr]\r\nC=3\r\n"},
      {"missing section appended at the end", "; top\r\n[Other]\r\nB=2\r\n\r\n",
       "; top\r\n[Other]\r\nB=2\r\n\r\n[GaleMetr]\r\nC=3\r\n"},
      {"LF file stays LF", "[Other]\nB=2\n", "[Other]\nB=2\n[GaleMetr]\nC=3\n"},
      {"CR file stays CR", "[GaleMetr]\rA=1\r\r[Other]\rB=2", "[GaleMetr]\rA=1\rC=3\r\r[Other]\rB=2"},
      {"CR file's key replaced in place", "[GaleMetr]\rC=1\rD=2\r", "[GaleMetr]\rC=3\rD=2\r"},
      {"CR file's last line gets a CR before an append", "[GaleMetr]\rA=1", "[GaleMetr]\rA=1\rC=3\r"},
      {"the first line end decides", "[GaleMetr]\nA=1\r\n", "[GaleMetr]\nA=1\r\nC=3\n"},
      {"text without line ends uses CR LF", "; just a comment", "; just a comment\r\n[GaleMetr]\r\nC=3\r\n"},
      {"header without line end", "[GaleMetr]", "[GaleMetr]\r\nC=3\r\n"},
      {"last line gets its line end before an append", "[GaleMetr]\nA=1", "[GaleMetr]\nA=1\nC=3\n"},
      {"replaced last line keeps lacking a line end", "[GaleMetr]\r\nC=1", "[GaleMetr]\r\nC=3"},
      {"insert in the middle keeps a missing final line end", "[GaleMetr]\nA=1\n[Other]\nB=2",
       "[GaleMetr]\nA=1\nC=3\n[Other]\nB=2"},
      {"trailing blank line without line end kept", "[GaleMetr]\nA=1\n  ", "[GaleMetr]\nA=1\nC=3\n  "},
      {"appended to the first of two equal sections", "[GaleMetr]\nA=1\n[GALEMETR]\nC=1\n",
       "[GaleMetr]\nA=1\nC=3\n[GALEMETR]\nC=1\n"},
      {"key before any section is not ours", "C=1\n[GaleMetr]\n", "C=1\n[GaleMetr]\nC=3\n"},
      {"line without equals sign is no key", "[GaleMetr]\nC\n", "[GaleMetr]\nC\nC=3\n"},
      {"NUL bytes kept, a NUL line is not blank", "\0[x\0]\n[GaleMetr]\nA=\0\n\0"s,
       "\0[x\0]\n[GaleMetr]\nA=\0\n\0\nC=3\n"s},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = c.before;
    WriteProfileString(text, kSection, "C", "3");
    EXPECT_EQ(text, c.after);
  }
}

TEST(WriteProfileString, KeepsMegabyteLinesAndFindsKeysAfterThem) {
  const std::string longLine(3 * 1024 * 1024, 'x');
  // The long line plays three parts: plain text in another section, a key with the value 1 ahead
  // of C, and a last line without equals sign or line end. The write has to get past the first two
  // to reach C and must leave the third unchanged.
  const std::string before = "[Other]\r\n" + longLine + "\r\n[GaleMetr]\r\n" + longLine + "=1\r\nC=1\r\n" + longLine;
  std::string text = before;
  WriteProfileString(text, kSection, "C", "-25536");
  EXPECT_EQ(text, "[Other]\r\n" + longLine + "\r\n[GaleMetr]\r\n" + longLine + "=1\r\nC=-25536\r\n" + longLine);
  // Parsing stops at the minus sign, so the value just written reads as 0. Getting 0 and not 77
  // also shows that C was found behind the long lines.
  EXPECT_EQ(ReadProfileInt(text, kSection, "C", kDefault), 0);
  EXPECT_EQ(ReadProfileInt(text, kSection, longLine, kDefault), 1);
}

}  // namespace
}  // namespace galemetr
