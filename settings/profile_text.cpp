// The profile (INI) reader and writer: finds a section and key in the text and reads or rewrites its line.
#include "settings/profile_text.h"

#include <cstddef>

namespace galemetr {
namespace {

constexpr std::size_t kNoPosition = std::string_view::npos;

// One line of the text: its content, then its line end (LF, CR LF or a lone CR), which the last line may lack.
struct TextLine {
  std::size_t begin = 0;
  std::size_t contentEnd = 0;
  std::size_t end = 0;
};

// Walks the text line by line; each step costs only the length of the line.
class LineCursor {
 public:
  explicit LineCursor(std::string_view text) : text_(text) {}

  bool Next(TextLine& line) {
    if (position_ >= text_.size()) return false;
    line.begin = position_;
    const std::size_t lineEnd = text_.find_first_of("\r\n", position_);
    if (lineEnd == kNoPosition) {
      line.contentEnd = line.end = text_.size();
    } else {
      line.contentEnd = lineEnd;
      const bool crLf = text_[lineEnd] == '\r' && lineEnd + 1 < text_.size() && text_[lineEnd + 1] == '\n';
      line.end = lineEnd + (crLf ? 2 : 1);
    }
    position_ = line.end;
    return true;
  }

  std::string_view Content(const TextLine& line) const {
    return text_.substr(line.begin, line.contentEnd - line.begin);
  }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// A header is a line whose first non-blank character is '['; its name runs to the next ']'. A '[' line without
// a ']' still starts a new section (named by the rest of the line), so no keys below it count as ours.
bool IsSectionHeader(std::string_view content, std::string_view& name) {
  const std::string_view trimmed = Trim(content);
  if (trimmed.empty() || trimmed.front() != '[') return false;
  const std::string_view inside = trimmed.substr(1);
  name = Trim(inside.substr(0, inside.find(']')));
  return true;
}

// A key line holds an '='; the key is the text before the first one, the value the text after it.
bool IsKeyLine(std::string_view content, std::string_view& key, std::string_view& value) {
  const std::size_t equals = content.find('=');
  if (equals == kNoPosition) return false;
  key = Trim(content.substr(0, equals));
  value = Trim(content.substr(equals + 1));
  return true;
}

// Where a key stands in the text, or where it would be appended.
struct ProfileEntry {
  bool sectionFound = false;
  TextLine lastFilledLineOfSection;  // the section's last non-blank line, its header at least
  bool keyFound = false;
  TextLine keyLine;
  std::string_view keySpelling;
  std::string_view value;
};

// The first section of that name and, in it, the first key of that name.
ProfileEntry FindEntry(std::string_view text, std::string_view section, std::string_view key) {
  ProfileEntry entry;
  LineCursor cursor(text);
  TextLine line;
  while (cursor.Next(line)) {
    const std::string_view content = cursor.Content(line);
    std::string_view name;
    if (IsSectionHeader(content, name)) {
      if (entry.sectionFound) break;
      entry.sectionFound = EqualIgnoringCase(name, section);
      entry.lastFilledLineOfSection = line;
      continue;
    }
    if (!entry.sectionFound) continue;
    if (!Trim(content).empty()) entry.lastFilledLineOfSection = line;
    std::string_view lineKey;
    std::string_view lineValue;
    if (IsKeyLine(content, lineKey, lineValue) && EqualIgnoringCase(lineKey, key)) {
      entry.keyFound = true;
      entry.keyLine = line;
      entry.keySpelling = lineKey;
      entry.value = lineValue;
      break;
    }
  }
  return entry;
}

// The leading decimal digits, accumulated in 16 bits as the platform's reader does.
std::uint16_t LeadingDigitsValue(std::string_view value) {
  std::uint16_t result = 0;
  for (const char c : value) {
    if (c < '0' || c > '9') break;
    result = static_cast<std::uint16_t>(result * 10 + (c - '0'));
  }
  return result;
}

// New lines take the file's own line end: that of its first line; CR LF when it has none.
std::string_view LineEndOf(std::string_view text) {
  const std::size_t lineEnd = text.find_first_of("\r\n");
  if (lineEnd == kNoPosition) return "\r\n";
  if (text[lineEnd] == '\n') return "\n";
  return (lineEnd + 1 < text.size() && text[lineEnd + 1] == '\n') ? "\r\n" : "\r";
}

std::string KeyLineText(std::string_view key, std::string_view value) {
  std::string line;
  line.reserve(key.size() + 1 + value.size());
  line.append(key).append(1, '=').append(value);
  return line;
}

}  // namespace

std::uint16_t ReadProfileInt(std::string_view text, std::string_view section, std::string_view key,
                             std::uint16_t defaultValue) {
  const ProfileEntry entry = FindEntry(text, section, key);
  return entry.keyFound ? LeadingDigitsValue(entry.value) : defaultValue;
}

std::optional<std::string_view> ReadProfileValue(std::string_view text, std::string_view section,
                                                 std::string_view key) {
  const ProfileEntry entry = FindEntry(text, section, key);
  if (!entry.keyFound) return std::nullopt;
  return entry.value;
}

void WriteProfileString(std::string& text, std::string_view section, std::string_view key, std::string_view value) {
  const ProfileEntry entry = FindEntry(text, section, key);
  const std::string_view lineEnd = LineEndOf(text);
  if (entry.keyFound) {
    const TextLine& line = entry.keyLine;
    text.replace(line.begin, line.contentEnd - line.begin, KeyLineText(entry.keySpelling, value));
    return;
  }
  std::string added;
  const TextLine& after = entry.sectionFound ? entry.lastFilledLineOfSection : TextLine{0, 0, text.size()};
  // The line we append after gets its line end first, if it is the text's last line and lacks one.
  if (after.end == text.size() && !text.empty() && text.back() != '\n' && text.back() != '\r') {
    added.append(lineEnd);
  }
  if (!entry.sectionFound) added.append(1, '[').append(section).append(1, ']').append(lineEnd);
  added.append(KeyLineText(key, value)).append(lineEnd);
  // A lone CR before a blank LF line would join its LF into one line end, and the blank line would be lost.
  if (added.back() == '\r' && after.end < text.size() && text[after.end] == '\n') added.push_back('\n');
  text.insert(after.end, added);
}

}  // namespace galemetr
