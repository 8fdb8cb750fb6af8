// The plain text of an HTML page: a small reader of the tags the help page uses, not a general HTML parser.
#include "display/page_text.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <cstdint>
#include <utility>

#include "display/utf8_text.h"

namespace galemetr {
namespace {

// Changes ASCII letters only, whatever the locale, so the bytes of a longer UTF-8 character pass
// through untouched.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The no-break space is not among these, so one that comes from "&nbsp;" is written as text and
// never collapsed.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool IsOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  for (const std::string_view n : names) {
    if (name == n) return true;
  }
  return false;
}

// Finds `closing` ("</style") without regard to case from `from`; npos when it is not there.
std::size_t FindIgnoringCase(std::string_view text, std::string_view closing, std::size_t from) {
  // Only the text is lowered, so `closing` must already be in lower case. The bound keeps a match
  // from running past the end, and a `from` near or at the end simply yields npos.
  for (std::size_t i = from; i + closing.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < closing.size() && Lower(text[i + k]) == closing[k]) ++k;
    if (k == closing.size()) return i;
  }
  return std::string_view::npos;
}

// The character a reference such as "amp", "#8212" or "#x2014" stands for; nullopt when it is not one we know.
std::optional<std::uint32_t> ReferencedCharacter(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, std::uint32_t>, 16> kNamed{{
      {"amp", '&'},      {"lt", '<'},       {"gt", '>'},        {"quot", '"'},     {"apos", '\''},
      {"nbsp", 0xA0},    {"ldquo", 0x201C}, {"rdquo", 0x201D},  {"lsquo", 0x2018}, {"rsquo", 0x2019},
      {"ndash", 0x2013}, {"mdash", 0x2014}, {"hellip", 0x2026}, {"times", 0xD7},   {"copy", 0xA9},
      {"middot", 0xB7},
  }};
  // A numeric reference: "#x2014" grows through 2, 0x20 and 0x201 to 0x2014, which is what "#8212"
  // gives in decimal. Six digits at most keep the code far below the 32-bit limit. Names, unlike
  // the "x" and hex digits, are matched with their case.
  if (name.size() >= 2 && name[0] == '#') {
    const bool hex = Lower(name[1]) == 'x';
    std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > 6) return std::nullopt;
    std::uint32_t code = 0;
    for (const char c : digits) {
      const char l = Lower(c);
      int digit = -1;
      if (c >= '0' && c <= '9') digit = c - '0';
      if (hex && l >= 'a' && l <= 'f') digit = l - 'a' + 10;
      if (digit < 0) return std::nullopt;
      code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
    }
    return code;
  }
  for (const auto& [n, code] : kNamed) {
    if (n == name) return code;
  }
  return std::nullopt;
}

// A tag's name (lower case) and whether it closes, and the value of its id attribute.
struct Tag {
  std::string name;
  bool closing = false;
  std::string id;
};

// Takes what stands between '<' and '>'. The name comes first, then one attribute per turn of the
// loop; all are read, since values must be stepped over to find the next name, but only id is
// kept.
Tag ReadTag(std::string_view inside) {
  Tag tag;
  std::size_t i = 0;
  if (i < inside.size() && inside[i] == '/') {
    tag.closing = true;
    ++i;
  }
  while (i < inside.size() && !IsBlank(inside[i]) && inside[i] != '/') tag.name += Lower(inside[i++]);
  while (i < inside.size()) {
    while (i < inside.size() && (IsBlank(inside[i]) || inside[i] == '/')) ++i;
    std::string attribute;
    while (i < inside.size() && !IsBlank(inside[i]) && inside[i] != '=' && inside[i] != '/') {
      attribute += Lower(inside[i++]);
    }
    while (i < inside.size() && IsBlank(inside[i])) ++i;
    // An attribute without a value ends here, and the next turn starts at the name after it.
    if (i >= inside.size() || inside[i] != '=') continue;
    ++i;
    while (i < inside.size() && IsBlank(inside[i])) ++i;
    std::string value;
    // A quoted value may hold blanks; an unquoted one ends at the first blank. Its case is kept,
    // as ids are compared exactly.
    if (i < inside.size() && (inside[i] == '"' || inside[i] == '\'')) {
      const char quote = inside[i++];
      while (i < inside.size() && inside[i] != quote) value += inside[i++];
      // Steps over the closing quote. If the quote was never closed, this leaves the index one
      // past the end, which every loop's `<` test still stops at.
      ++i;
    } else {
      while (i < inside.size() && !IsBlank(inside[i])) value += inside[i++];
    }
    if (attribute == "id") tag.id = value;
  }
  return tag;
}

std::size_t CodePoints(std::string_view utf8) {
  std::size_t count = 0;
  // Counts each byte that does not continue a character (continuation bytes are 10xxxxxx). For
  // "é", C3 counts and A9 does not, giving 1.
  for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

// Builds the text: breaks and blanks are held back until visible text follows, so that none piles up.
class TextWriter {
 public:
  // Only a view of the id is kept, so its characters must outlive the writer.
  explicit TextWriter(std::string_view anchorId) : anchorId_(anchorId) {}

  // Settles what was held back, in a fixed order: break or blank, then prefix, then anchor, then
  // the piece itself. A break outranks a blank, and both are dropped while nothing has been
  // written, so the page never starts with empty lines.
  void Text(std::string_view piece) {
    if (piece.empty()) return;
    if (!out_.empty()) {
      if (breaks_ > 0) {
        while (!out_.empty() && out_.back() == ' ') out_.pop_back();
        int ending = 0;
        // Line ends already at the end of the text count towards the break: with one there and two
        // asked for, only one is added.
        for (auto it = out_.rbegin(); it != out_.rend() && *it == '\n' && ending < breaks_; ++it) ++ending;
        out_.append(static_cast<std::size_t>(breaks_ - ending), '\n');
      } else if (space_ && out_.back() != '\n' && out_.back() != ' ') {
        out_ += ' ';
      }
    }
    breaks_ = 0;
    space_ = false;
    out_ += prefix_;
    prefix_.clear();
    // Marked after the prefix, so that the position of a list item is its first character and not
    // its "- ".
    if (anchorPending_) {
      anchor_ = out_.size();
      anchorPending_ = false;
    }
    out_ += piece;
  }
  void Blank() { space_ = true; }
  // The largest request wins instead of the sum, so "</p><p>" gives one empty line, not three.
  void Break(int lines) { breaks_ = std::max(breaks_, lines); }
  void Prefix(std::string_view prefix) { prefix_ = prefix; }
  void Element(const std::string& id) {
    // The first element with the id wins. Its position waits for the next text, since the breaks
    // before that are not yet written.
    if (!id.empty() && id == anchorId_ && !anchor_) anchorPending_ = true;
  }
  std::size_t Size() const { return out_.size(); }
  // The view points into the growing text and is invalid after the next Text. The start is bounded
  // because Text may trim trailing blanks and leave the text shorter than it was.
  std::string_view Since(std::size_t start) const {
    return std::string_view(out_).substr(std::min(start, out_.size()));
  }

  // Moves the text out, so the writer is spent afterwards. Trailing blanks go and one line end
  // remains; an anchor with nothing left after it is dropped.
  PageText Done() && {
    while (!out_.empty() && (out_.back() == ' ' || out_.back() == '\n')) out_.pop_back();
    if (!out_.empty()) out_ += '\n';
    if (anchor_ && *anchor_ >= out_.size()) anchor_.reset();
    return {std::move(out_), anchor_};
  }

 private:
  std::string out_;
  std::string_view anchorId_;
  std::string prefix_;
  int breaks_ = 0;
  bool space_ = false;
  bool anchorPending_ = false;
  std::optional<std::size_t> anchor_;
};

}  // namespace

PageText PlainTextOfPage(std::string_view html, std::string_view anchorId) {
  TextWriter writer(anchorId);
  int preDepth = 0;
  bool firstCell = true;
  std::size_t headingStart = 0;
  std::size_t i = 0;
  while (i < html.size()) {
    const char c = html[i];
    if (c == '<') {
      if (html.substr(i, 4) == "<!--") {
        const std::size_t end = html.find("-->", i + 4);
        // An unclosed comment takes the rest of the page with it.
        i = end == std::string_view::npos ? html.size() : end + 3;
        continue;
      }
      const std::size_t end = html.find('>', i + 1);
      if (end == std::string_view::npos) break;  // a tag cut off at the end shows nothing
      const Tag tag = ReadTag(html.substr(i + 1, end - i - 1));
      i = end + 1;
      if (!tag.closing && IsOneOf(tag.name, {"head", "style", "script", "title"})) {
        // The content is passed over unread, because a script or style may hold '<' and '&' that
        // are not markup. Ids on or inside these elements are therefore never reported.
        const std::size_t closing = FindIgnoringCase(html, "</" + tag.name, i);
        const std::size_t after = closing == std::string_view::npos ? closing : html.find('>', closing);
        i = after == std::string_view::npos ? html.size() : after + 1;
        continue;
      }
      if (!tag.closing) writer.Element(tag.id);
      const std::string& name = tag.name;
      if (IsOneOf(name, {"p", "ul", "ol", "dl", "table", "pre", "nav", "div", "section", "h3", "h4", "h5", "h6"})) {
        writer.Break(2);
      } else if (IsOneOf(name, {"h1", "h2"})) {
        if (!tag.closing) {
          writer.Break(2);
          // The break is still pending, so this is the size before it; the line ends it brings are
          // stripped again when the heading closes.
          headingStart = writer.Size();
        } else {
          // The heading's text came after the break its first character brought.
          std::string_view heading = writer.Since(headingStart);
          while (!heading.empty() && (heading.front() == '\n' || heading.front() == ' ')) heading.remove_prefix(1);
          if (!heading.empty()) {
            writer.Break(1);
            // The underline has one sign per code point: "Café" gets four, though it takes five
            // bytes. The string is complete before Text changes the buffer that `heading` points
            // into.
            writer.Text(std::string(CodePoints(heading), name == "h1" ? '=' : '-'));
          }
          writer.Break(2);
        }
      } else if (IsOneOf(name, {"br", "tr", "dt"})) {
        writer.Break(1);
        firstCell = true;
      } else if (name == "li" && !tag.closing) {
        writer.Break(1);
        writer.Prefix("- ");
      } else if (name == "dd" && !tag.closing) {
        writer.Break(1);
        writer.Prefix("    ");
      } else if ((name == "td" || name == "th") && !tag.closing) {
        // The bar is written as the next cell opens: "a", blank, "|", blank, "b" makes "a | b". An
        // empty cell so keeps its bar, and a row has none at its start.
        if (!firstCell) {
          writer.Blank();
          writer.Text("|");
        }
        writer.Blank();
        firstCell = false;
      }
      // Nested <pre> elements are counted, and a stray closing tag cannot take the depth below
      // zero.
      if (name == "pre") preDepth = tag.closing ? std::max(0, preDepth - 1) : preDepth + 1;
      continue;
    }
    if (c == '&') {
      const std::size_t end = html.find(';', i + 1);
      // Allows a name of up to nine characters, enough for "#x2014" or "hellip". This keeps a lone
      // '&' from pairing with a semicolon far behind it.
      if (end != std::string_view::npos && end - i <= 10) {
        if (const auto code = ReferencedCharacter(html.substr(i + 1, end - i - 1))) {
          std::string character;
          AppendUtf8(character, *code);
          writer.Text(character);
          i = end + 1;
          continue;
        }
      }
      // Not a known reference: the '&' shows as itself, and what follows is read as ordinary text.
      writer.Text("&");
      ++i;
      continue;
    }
    if (IsBlank(c)) {
      if (preDepth > 0 && c == '\n') {
        writer.Break(1);
      } else if (preDepth > 0 && c != '\r') {
        writer.Text(" ");
      } else {
        writer.Blank();
      }
      ++i;
      continue;
    }
    // The character here is neither '<', '&' nor blank, so the run holds at least one byte and the
    // loop always moves on.
    std::size_t run = i;
    while (run < html.size() && html[run] != '<' && html[run] != '&' && !IsBlank(html[run])) ++run;
    writer.Text(html.substr(i, run - i));
    i = run;
  }
  return std::move(writer).Done();
}

}  // namespace galemetr
