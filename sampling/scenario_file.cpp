// The scenario reader: lines, sections, settings, block contents and timeline steps, each checked as it comes.
#include "sampling/scenario_file.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "sampling/host_memory.h"
#include "settings/file_causes.h"
#include "settings/settings_file_platform.h"

namespace galemetr {

namespace {

constexpr std::size_t kLongestShownValue = 40;
// Module names follow the eight-character limit of Windows 3.x module names; IsName enforces it
// together with the leading letter.
constexpr std::size_t kLongestModuleName = 8;
constexpr std::size_t kLongestLabel = 16;
// One more than 16 bits can hold. HeapFigures accepts it as a size and folds it to 0, so 65536 and
// 0 describe the same full segment.
constexpr std::uint32_t kLargestHeapSize = 65536;
constexpr std::size_t kLongestImageName = kImageNameSize - 1;
// What GetVersion's low word says on Windows 10 and 11: 10.0.
constexpr std::uint16_t kHostVersion = 0x000A;

using Words = std::vector<std::string_view>;

// A carriage return is not a blank here. ParseLine removes one at the end of a line, and any other
// is refused as a control character.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Changes ASCII letters only and does not depend on the locale, so keys and names compare the same
// way on every host.
char LowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The result is a view into the caller's text, which must outlive it.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), LowerChar);
  return lower;
}

bool SameWord(std::string_view left, std::string_view right) { return Lower(left) == Lower(right); }

// Runs of blanks separate words and yield no empty ones. The words are views into text, so a
// caller that passes a temporary copy has to keep it alive while it uses them.
Words SplitWords(std::string_view text) {
  Words words;
  std::size_t position = 0;
  while (position < text.size()) {
    while (position < text.size() && IsBlank(text[position])) ++position;
    const std::size_t start = position;
    while (position < text.size() && !IsBlank(text[position])) ++position;
    if (position > start) words.push_back(text.substr(start, position - start));
  }
  return words;
}

// Gives a key its one comparable form: "CMOS   Base Memory" becomes "cmos base memory", so neither
// case nor spacing matters when keys are matched or checked for repeats.
std::string JoinLower(const Words& words) {
  std::string joined;
  for (std::string_view word : words) {
    if (!joined.empty()) joined += ' ';
    joined += Lower(word);
  }
  return joined;
}

// A value quoted for a message, cut short so that a message stays one readable line.
std::string Shown(std::string_view value) {
  if (value.size() <= kLongestShownValue) return "\"" + std::string(value) + "\"";
  return "\"" + std::string(value.substr(0, kLongestShownValue)) + "...\"";
}

// Writes a fixed number of digits, highest first: HexDigits(0x1F, 2) shifts by 4 for the 1, then
// by 0 for the F, and gives 0x1F. Bits above the requested digits are not shown.
std::string HexDigits(unsigned value, int digits) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = "0x";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) text += kDigits[(value >> shift) & 0xFu];
  return text;
}

// Decimal, or hexadecimal after 0x; no sign.
std::optional<std::uint64_t> ParseUnsigned(std::string_view text) {
  int base = 10;
  // The length must exceed 2, so a bare "0x" stays decimal and fails at the x. The prefix has to
  // go because from_chars does not accept it, even with base 16.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // from_chars stops without an error at the first character it cannot use, so the end must be
  // compared as well: "12K" parses as 12 but leaves the K and is refused. A value beyond 64 bits
  // comes back as an error status.
  if (status != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Takes exactly two digits, so "4" and "0x4D" are refused. For "4G" from_chars succeeds with 4,
// and the check of the end position catches the G.
std::optional<std::uint8_t> ParseHexPair(std::string_view text) {
  if (text.size() != 2) return std::nullopt;
  unsigned value = 0;
  const auto [end, status] = std::from_chars(text.data(), text.data() + 2, value, 16);
  if (status != std::errc() || end != text.data() + 2) return std::nullopt;
  return static_cast<std::uint8_t>(value);
}

// The leading letter keeps names apart from numbers: ModuleHandle and StepBlockSize read anything
// that starts with a digit as a handle.
bool IsName(std::string_view text, std::size_t longest) {
  if (text.empty() || text.size() > longest || !IsLetter(text.front())) return false;
  return std::all_of(text.begin(), text.end(), [](char c) { return IsLetter(c) || IsDigit(c) || c == '_'; });
}

// The two lines a recording starts with, so that its larger limit is known before it is read.
bool StartsAsRecording(std::string_view text) {
  // The match is byte for byte, with no byte-order mark, comment or other spacing allowed. It runs
  // on the raw text before any line is parsed, because the size limit has to be chosen first.
  return text.starts_with("[host]\nrecording = yes\n") || text.starts_with("[host]\r\nrecording = yes\r\n");
}

// The words a timeline step uses for itself. A block or process with such a name could not be
// addressed in a step, since StepToken or HostStepToken would take the word first.
bool IsTimelineWord(std::string_view name) {
  return SameWord(name, "free") || SameWord(name, "gdi") || SameWord(name, "user") || SameWord(name, "repeat") ||
         SameWord(name, "tick");
}

// None applies only until the first accepted header; after that the parser is always inside one of
// the other sections.
enum class Section { None, Machine, Block, Host, Process, Timeline };

// A write into a block's bytes, kept until the block's section ends so that its size may come later.
struct ContentWrite {
  // The line of the write itself, so that FinishBlock can report a write past the block's end
  // where it was written and not at the header.
  std::uint32_t line = 0;
  bool wholeBlock = false;
  std::uint32_t offset = 0;
  std::vector<std::uint8_t> bytes;  // one byte for a fill of the whole block
};

// A block under construction. EnterSection starts a fresh one at each [block] header, the settings
// fill it in any order, and FinishBlock checks it and moves it into the machine's global heap.
struct PendingBlock {
  std::uint32_t headerLine = 0;
  FakeBlock block;
  bool hasHandle = false;
  bool hasSize = false;
  // Empty when no "held bytes" line was given; FinishBlock then derives the amount from the
  // block's size.
  std::optional<std::uint32_t> heldBytes;
  std::string label;  // lower case; empty when the block has no name
  std::vector<ContentWrite> writes;
};

// The same idea for a [process] section: filled by ProcessSetting, checked and copied into the
// host by FinishProcess.
struct PendingProcess {
  std::uint32_t headerLine = 0;
  FakeProcess process;
  bool hasId = false;
  std::string label;  // lower case
};

// Where a described process stands as the timeline is read: not yet started, running, or ended at a line.
struct ProcessCourse {
  bool running = false;
  // 0 means the process has not ended, which is unambiguous because lines are counted from 1.
  std::uint32_t endedAt = 0;
};

// The memory lines of [host] may come in any order, so they are collected here and combined only
// when FinishHost runs at the section's end.
struct HostValues {
  bool hasPhysical = false;
  std::uint64_t physicalBytes = 0;
  std::optional<std::uint64_t> pageFileBytes;
  std::optional<std::uint64_t> commitLimitBytes;
};

// Marks what the current line itself gave, as opposed to values carried over from the previous
// step. It serves to refuse duplicates and to check that the first step is complete.
struct StepValues {
  bool hasFree = false;
  bool hasGdi = false;
  bool hasUser = false;
  bool hasRepeat = false;
  bool hasTick = false;
};

// Parse drives it all: each line goes to EnterSection, ParseSetting or ParseStep, and a section's
// collected values are checked and stored when the next header or the end of the text closes it. A
// method that returns false has recorded its problem in error_, and its callers must return at
// once so that this problem is the one reported. An object serves for one text, because Parse
// moves machine_ out.
class ScenarioParser {
 public:
  // The clock runs unless a "clock = fixed" line says otherwise.
  explicit ScenarioParser(std::string_view fileName) : fileName_(fileName) {
    machine_.clock = FakeClock::Running;
  }

  ScenarioResult Parse(std::string_view text);

 private:
  bool Fail(std::string problem) { return FailAt(line_, std::move(problem)); }
  // Always returns false, so a caller can record the problem and stop in one statement. Fail uses
  // the current line; FailAt is for problems that belong to an earlier line or to the file as a
  // whole.
  bool FailAt(std::uint32_t line, std::string problem) {
    error_ = ScenarioError{fileName_, line, std::move(problem)};
    return false;
  }

  bool ParseLines(std::string_view text);
  bool ParseLine(std::string_view raw);
  bool CheckCharacters(std::string_view raw);
  std::string_view StripComment(std::string_view raw) const;
  bool EnterSection(std::string_view header);
  bool CloseSection();
  bool ParseSetting(std::string_view content);
  bool NoteKey(const std::string& key);
  bool MachineSetting(const Words& key, const std::string& name, std::string_view value);
  bool BlockSetting(const Words& key, const std::string& name, std::string_view value);
  // A true result with handled still false means the key is not a content key and BlockSetting has
  // to look at it; a false result means an error was recorded.
  bool BlockContent(const Words& key, const std::string& name, std::string_view value, bool& handled);
  bool FinishBlock();
  bool ParseStep(std::string_view content);
  bool StepToken(std::string_view token, FakeStep& step, StepValues& given);
  bool StepBlockSize(std::string_view name, std::string_view value, FakeStep& step);
  bool Finish();
  bool HostSetting(const std::string& name, std::string_view value);
  static bool IsClockKey(const std::string& name) { return name == "tick count" || name == "clock"; }
  bool ClockSetting(const std::string& name, std::string_view value);
  bool ProcessSetting(const std::string& name, std::string_view value);
  bool FinishHost();
  bool FinishProcess();
  bool HostStepToken(const std::string& name, std::string_view value, FakeStep& step, StepValues& given);
  bool ProcessCounts(const std::string& name, std::string_view value, FakeStep& step);
  bool Size(std::string_view what, std::string_view text, std::uint64_t& value);
  bool Quota(std::string_view what, std::string_view text, std::optional<std::uint32_t>& value);
  // Holds from the [host] header on, because the first line is number 1 and 0 means no such
  // section was seen.
  bool IsHost() const { return hostLine_ != 0; }

  bool Number(std::string_view what, std::string_view text, std::uint64_t largest, std::uint64_t& value);
  template <typename Value>
  bool NumberInto(std::string_view what, std::string_view text, Value& target);
  bool FreeBytes(std::string_view text, std::uint64_t& value);
  bool HeapFigures(std::string_view what, std::string_view text, std::optional<HeapSpaces>& value);
  bool HexBytes(std::string_view text, std::vector<std::uint8_t>& bytes);
  bool QuotedText(std::string_view text, std::vector<std::uint8_t>& bytes);
  bool ModuleHandle(std::string_view text, Handle16& handle);
  bool NumberList(std::string_view what, std::string_view text, std::vector<std::uint32_t>& values);

  std::string fileName_;
  std::uint32_t line_ = 0;
  Section section_ = Section::None;
  std::uint32_t machineLine_ = 0;
  std::uint32_t timelineLine_ = 0;
  std::uint32_t hostLine_ = 0;
  HostValues hostValues_;
  PendingProcess pendingProcess_;
  std::vector<std::string> processLabels_;  // lower case, in the order of FakeHost::processes
  // Runs parallel to processLabels_ and to the host's process list: one index stands for the same
  // process in all three.
  std::vector<ProcessCourse> courses_;
  // Fixed by the first step of a host's timeline: whether the session's gdi and user counts are
  // part of this scenario at all.
  bool sessionCounted_ = false;
  // `recording = yes` in [host]: a file --record wrote, with the larger limits and a last line cut short left out.
  bool recording_ = false;
  bool hasVersion_ = false;
  // Kept apart from cmos_ until the section closes, so the "cmos" line may come before or after
  // the lines that set registers.
  bool cmosReadable_ = true;
  CmosBytes cmos_{};
  FakeMachine machine_;
  PendingBlock pending_;
  std::vector<std::pair<std::string, Handle16>> labels_;  // lower-case block names
  // Sum of the bytes held by the blocks finished so far, checked against kMaxHeldBytesInAll before
  // the next block allocates its own.
  std::size_t heldInAll_ = 0;
  // Normalised keys of the current section, emptied at each header so that the next section may
  // use the same keys again.
  std::vector<std::string> seenKeys_;
  std::optional<ScenarioError> error_;
};

// The last section has no header after it, so it is closed here before Finish looks at the whole.
// The operands must stay in this order: each relies on the one before having succeeded.
ScenarioResult ScenarioParser::Parse(std::string_view text) {
  if (ParseLines(text) && CloseSection() && Finish()) return ScenarioResult{std::move(machine_), {}};
  return ScenarioResult{std::nullopt, error_.value_or(ScenarioError{fileName_, line_, "the text cannot be read"})};
}

bool ScenarioParser::ParseLines(std::string_view text) {
  if (text.size() > kMaxRecordingBytes || (text.size() > kMaxScenarioFileBytes && !StartsAsRecording(text))) {
    const std::size_t limit = text.size() > kMaxRecordingBytes ? kMaxRecordingBytes : kMaxScenarioFileBytes;
    return FailAt(0, "the file is larger than " + std::to_string(limit) + " bytes");
  }
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // an editor's byte-order mark
  while (!text.empty()) {
    // Without a further line feed, find returns npos and the minimum turns that into the text's
    // length, so the last line needs no line end.
    const std::size_t end = std::min(text.find('\n'), text.size());
    // A recording cut by a crash or a full disk: its last sample is the last whole line.
    if (recording_ && end == text.size()) return true;
    ++line_;
    // Looked up again for each line, since recording_ can change while the [host] section is being
    // read.
    const std::size_t lines = recording_ ? kMaxRecordingLines : kMaxScenarioLines;
    if (line_ > lines) return Fail("more than " + std::to_string(lines) + " lines");
    if (!ParseLine(text.substr(0, end))) return false;
    // When the last line has no line feed, end + 1 would lie one past the text, and remove_prefix
    // must not be given more than the size.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return true;
}

bool ScenarioParser::ParseLine(std::string_view raw) {
  // Accepts Windows line ends. Only one carriage return is taken off; a second one reaches
  // CheckCharacters and is refused.
  if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
  const std::size_t longest = recording_ ? kMaxRecordingLineLength : kMaxScenarioLineLength;
  if (raw.size() > longest) return Fail("the line is longer than " + std::to_string(longest) + " characters");
  // Checks the whole raw line, so control characters are refused even inside a comment.
  if (!CheckCharacters(raw)) return false;
  const std::string_view content = Trim(StripComment(raw));
  if (content.empty()) return true;
  // Runs after the comment is cut off, so a comment may hold UTF-8 text while keys and values may
  // not.
  if (std::any_of(content.begin(), content.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
    return Fail("a character outside ASCII (bytes of a text are written as \\xHH)");
  }
  // Headers are recognised before the section is considered, which is how a line starting with [
  // can end a timeline.
  if (content.front() == '[') return EnterSection(content);
  if (section_ == Section::Timeline) return ParseStep(content);
  return ParseSetting(content);
}

bool ScenarioParser::CheckCharacters(std::string_view raw) {
  for (char c : raw) {
    // Plain char may be signed, and a byte such as 0xC3 would then be negative and count as below
    // 0x20. The unsigned copy lets it pass here, so that ParseLine decides about it.
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0) return Fail("a NUL byte (a scenario is plain text)");
    if ((byte < 0x20 && c != '\t') || byte == 0x7F) {
      return Fail("the control character " + HexDigits(byte, 2) + " (a scenario is plain text)");
    }
  }
  return true;
}

// A # outside a quoted text starts a comment.
std::string_view ScenarioParser::StripComment(std::string_view raw) const {
  bool inText = false;
  for (std::size_t index = 0; index < raw.size(); ++index) {
    // Skips the character after a backslash, so an escaped quote does not end the text. In "No
    // \"#1\"" # note the first # is still inside the text and stays; the second starts the
    // comment.
    if (inText && raw[index] == '\\') {
      ++index;
    } else if (raw[index] == '"') {
      inText = !inText;
    } else if (!inText && raw[index] == '#') {
      return raw.substr(0, index);
    }
  }
  return raw;
}

bool ScenarioParser::EnterSection(std::string_view header) {
  // A lone [ fails here too, since its last character is not ]. The header therefore has at least
  // two characters when size() - 2 is computed below.
  if (header.back() != ']') return Fail("a section header needs a closing ]: " + Shown(header));
  const std::string name = Lower(Trim(header.substr(1, header.size() - 2)));
  // The previous section is finished before the new one is judged, so an incomplete block is
  // reported even when the header after it is wrong as well. section_ still names the old section
  // until one of the branches below replaces it.
  if (!CloseSection()) return false;
  seenKeys_.clear();
  if (name == "machine" || name == "host") {
    // One file describes one machine, so [machine] and [host] exclude each other as well as
    // themselves.
    const std::uint32_t earlier = machineLine_ != 0 ? machineLine_ : hostLine_;
    if (earlier != 0) {
      return Fail("a second machine: the file describes one, with [machine] or [host] (the first is at line " +
                  std::to_string(earlier) + ")");
    }
    (name == "machine" ? machineLine_ : hostLine_) = line_;
    section_ = name == "machine" ? Section::Machine : Section::Host;
    // The host object has to exist from here on: the settings, the process sections and the steps
    // of a host reach through machine_.host without testing it.
    if (name == "host") machine_.host.emplace();
    return true;
  }
  if (name != "block" && name != "process" && name != "timeline") return Fail("unknown section " + Shown(header));
  // Blocks refer to modules and steps depend on the kind of machine, so that kind must be known
  // before any other section.
  if (machineLine_ == 0 && hostLine_ == 0) {
    return Fail("[" + name + "] before [machine] or [host]: the file starts with one of them");
  }
  if (name == "block" && IsHost()) return Fail("[block] is for a Windows 3.x [machine]; a [host] has [process]");
  if (name == "process" && !IsHost()) return Fail("[process] is for a [host]; a Windows 3.x [machine] has [block]");
  // A machine of today may name a process found later between two stretches of its timeline, as a recording does.
  const bool resumesTimeline = IsHost() && name == "timeline" && section_ == Section::Process;
  // New steps are appended to the same timeline and timelineLine_ keeps its first value. A host
  // file may thus run [timeline], [process], [timeline], while two [timeline] headers in a row are
  // still refused below.
  if (timelineLine_ != 0 && resumesTimeline) {
    section_ = Section::Timeline;
    return true;
  }
  // Once the timeline has begun, the one other section that may follow is a [process] of a host.
  if (timelineLine_ != 0 && !(IsHost() && name == "process")) {
    if (name == "timeline") {
      return Fail("a second [timeline] section (the first is at line " + std::to_string(timelineLine_) + ")");
    }
    return Fail("[" + name + "] after [timeline]: the timeline comes last");
  }
  if (name == "timeline") {
    timelineLine_ = line_;
    section_ = Section::Timeline;
    return true;
  }
  if (name == "process") {
    // The section before this one is already closed, so the list holds all earlier processes and
    // this one is the only addition to account for.
    if (machine_.host->processes.size() >= kMaxScenarioProcesses) {
      return Fail("more than " + std::to_string(kMaxScenarioProcesses) + " processes");
    }
    // Starting from a fresh object keeps an id or image of the process before from filling a gap
    // in this one.
    pendingProcess_ = PendingProcess{};
    pendingProcess_.headerLine = line_;
    section_ = Section::Process;
    return true;
  }
  // As with processes, every earlier block is already in the heap list at this point, so the limit
  // is exact.
  if (machine_.globalHeap.size() >= kMaxScenarioBlocks) {
    return Fail("more than " + std::to_string(kMaxScenarioBlocks) + " blocks");
  }
  pending_ = PendingBlock{};
  pending_.headerLine = line_;
  section_ = Section::Block;
  return true;
}

// Called at each header and once at the end of the text. A timeline, or no section at all, has
// nothing left to check.
bool ScenarioParser::CloseSection() {
  if (section_ == Section::Machine) {
    if (!hasVersion_) return FailAt(machineLine_, "[machine] gives no version");
    // The registers are handed over only now, when every line of the section has been read. With
    // "cmos = unreadable" the machine gets none, whatever registers were set.
    machine_.cmos = cmosReadable_ ? std::optional<CmosBytes>(cmos_) : std::nullopt;
  }
  if (section_ == Section::Block) return FinishBlock();
  if (section_ == Section::Host) return FinishHost();
  if (section_ == Section::Process) return FinishProcess();
  return true;
}

bool ScenarioParser::ParseSetting(std::string_view content) {
  if (section_ == Section::None) {
    return Fail("a setting outside a section: the file starts with [machine] or [host]");
  }
  // Splits at the first =, so a value may contain further ones, for example inside a quoted text.
  const std::size_t equals = content.find('=');
  if (equals == std::string_view::npos) return Fail("expected key = value, found " + Shown(content));
  const Words key = SplitWords(content.substr(0, equals));
  const std::string_view value = Trim(content.substr(equals + 1));
  if (key.empty()) return Fail("a value without a key: " + Shown(content));
  if (value.empty()) return Fail("no value after " + Shown(JoinLower(key)) + " =");
  const std::string name = JoinLower(key);
  // Repeats are noted inside MachineSetting and BlockSetting, not here, because a block's content
  // keys may repeat and are sorted out there first.
  if (section_ == Section::Machine) return MachineSetting(key, name, value);
  if (section_ == Section::Host) return NoteKey(name) && HostSetting(name, value);
  if (section_ == Section::Process) return NoteKey(name) && ProcessSetting(name, value);
  // Only [block] is left: None was refused above, and the lines of a timeline go to ParseStep.
  return BlockSetting(key, name, value);
}

// A key other than a block's contents is given once per section.
bool ScenarioParser::NoteKey(const std::string& key) {
  // Keys arrive already normalised by JoinLower, so "Win Flags" and "win  flags" count as the same
  // key.
  if (std::find(seenKeys_.begin(), seenKeys_.end(), key) != seenKeys_.end()) {
    return Fail(Shown(key) + " is given twice in this section");
  }
  seenKeys_.push_back(key);
  return true;
}

bool ScenarioParser::MachineSetting(const Words& key, const std::string& name, std::string_view value) {
  if (!NoteKey(name)) return false;
  if (name == "version") {
    // Set only when the number was accepted; CloseSection later insists on it.
    hasVersion_ = NumberInto(name, value, machine_.version);
    return hasVersion_;
  }
  if (name == "win flags") return NumberInto(name, value, machine_.winFlags);
  if (name == "cmos") {
    if (SameWord(value, "readable") || SameWord(value, "unreadable")) {
      cmosReadable_ = SameWord(value, "readable");
      return true;
    }
    return Fail("cmos is readable or unreadable, not " + Shown(value));
  }
  if (name == "cmos base memory" || name == "cmos extended memory") {
    std::uint16_t kilobytes = 0;
    if (!NumberInto(name, value, kilobytes)) return false;
    // The CMOS keeps each size as two bytes, low one first: base memory in registers 0x15 and
    // 0x16, extended memory in 0x17 and 0x18. For 640 KB, 0x0280, register 0x15 gets 0x80 and 0x16
    // gets 0x02.
    const std::size_t low = name == "cmos base memory" ? 0x15 : 0x17;
    cmos_[low] = static_cast<std::uint8_t>(kilobytes & 0xFFu);
    cmos_[low + 1] = static_cast<std::uint8_t>(kilobytes >> 8);
    return true;
  }
  if (key.size() == 3 && name.starts_with("cmos register ")) {
    std::uint64_t reg = 0;
    // The register number is bounded by the array's last index before it is used as one.
    if (!Number("the cmos register", key[2], cmos_.size() - 1, reg)) return false;
    return NumberInto(name, value, cmos_[reg]);
  }
  if (name == "platform base memory") return NumberInto(name, value, machine_.platformMemory.BaseKB);
  if (name == "platform extended memory") return NumberInto(name, value, machine_.platformMemory.ExtendedKB);
  if (name == "swap file pages") return NumberInto(name, value, machine_.swapFilePages);
  if (name == "page size") return NumberInto(name, value, machine_.pageSize);
  if (name == "user segment") return NumberInto(name, value, machine_.userSegment);
  if (key.size() == 2 && SameWord(key[0], "module")) {
    if (!IsName(key[1], kLongestModuleName)) {
      return Fail("a module name is a letter and up to 7 more letters or digits, not " + Shown(key[1]));
    }
    Handle16 handle = 0;
    if (!NumberInto(name, value, handle)) return false;
    // NoteKey has refused a second line for the same module, so a match here can only be an entry
    // FakeMachine starts with. Its handle is replaced, which keeps module names unique in the
    // list.
    for (FakeModule& module : machine_.modules) {
      if (SameWord(module.name, key[1])) {
        module.handle = handle;
        return true;
      }
    }
    if (machine_.modules.size() >= kMaxScenarioModules) {
      return Fail("more than " + std::to_string(kMaxScenarioModules) + " modules");
    }
    machine_.modules.push_back(FakeModule{std::string(key[1]), handle});
    return true;
  }
  if (name == "global items") {
    // The 16-bit variable makes NumberInto refuse anything above 65535.
    std::uint16_t items = 0;
    if (!NumberInto(name, value, items)) return false;
    machine_.globalItemCount = items;
    return true;
  }
  if (name == "next block fails") return NumberList(name, value, machine_.failingNextCalls);
  if (IsClockKey(name)) return ClockSetting(name, value);
  return Fail("unknown key " + Shown(name) + " in [machine]");
}

bool ScenarioParser::BlockSetting(const Words& key, const std::string& name, std::string_view value) {
  bool handled = false;
  // Content keys are tried before NoteKey, which would otherwise refuse a second "fill" line or a
  // repeated "bytes at" with the same offset.
  if (!BlockContent(key, name, value, handled)) return false;
  if (handled) return true;
  if (!NoteKey(name)) return false;
  FakeBlock& block = pending_.block;
  if (name == "name") {
    if (!IsName(value, kLongestLabel) || IsTimelineWord(value)) {
      return Fail("a block name is a letter and up to 15 more letters, digits or _, and not free, gdi, user, tick or "
                  "repeat: " + Shown(value));
    }
    pending_.label = Lower(value);
    // labels_ holds the blocks already finished; the current one joins them in FinishBlock.
    // Comparing the lower-case forms makes names unique regardless of case.
    for (const auto& known : labels_) {
      if (known.first == pending_.label) return Fail("another block is already named " + Shown(value));
    }
    return true;
  }
  if (name == "handle") {
    pending_.hasHandle = NumberInto(name, value, block.hBlock);
    return pending_.hasHandle;
  }
  if (name == "size") {
    pending_.hasSize = NumberInto(name, value, block.dwBlockSize);
    return pending_.hasSize;
  }
  if (name == "heap") {
    if (SameWord(value, "yes") || SameWord(value, "no")) {
      // The yes and no forms stand for 1 and 0; any other 16-bit figure can be given as a number.
      block.wHeapPresent = SameWord(value, "yes") ? 1 : 0;
      return true;
    }
    return NumberInto(name, value, block.wHeapPresent);
  }
  // A module name can be resolved at once because [machine] always comes before the first block.
  if (name == "owner") return ModuleHandle(value, block.hOwner);
  if (name == "type") return NumberInto(name, value, block.wType);
  if (name == "lock") {
    if (SameWord(value, "ok") || SameWord(value, "fails")) {
      block.lockable = SameWord(value, "ok");
      return true;
    }
    return Fail("lock is ok or fails, not " + Shown(value));
  }
  if (name == "held bytes") {
    std::uint64_t held = 0;
    // Bounded per block here; the sum over all blocks is checked in FinishBlock.
    if (!Number(name, value, kMaxHeldBytesPerBlock, held)) return false;
    pending_.heldBytes = static_cast<std::uint32_t>(held);
    return true;
  }
  return Fail("unknown key " + Shown(name) + " in [block]");
}

// fill, bytes at and text at may come any number of times, in the order they are to be written.
bool ScenarioParser::BlockContent(const Words& key, const std::string& name, std::string_view value,
                                  bool& handled) {
  ContentWrite write;
  write.line = line_;
  if (name == "fill") {
    // Set before the value is parsed: the key belongs to this method even if its value turns out
    // to be bad.
    handled = true;
    std::uint8_t fill = 0;
    if (!NumberInto(name, value, fill)) return false;
    write.wholeBlock = true;
    write.bytes.push_back(fill);
  } else if (key.size() == 3 && (name.starts_with("bytes at ") || name.starts_with("text at "))) {
    handled = true;
    std::uint64_t offset = 0;
    // Only the 32-bit range is checked here. Whether the bytes fit into the block is decided in
    // FinishBlock, as the size may be given on a later line.
    if (!Number("the offset", key[2], UINT32_MAX, offset)) return false;
    write.offset = static_cast<std::uint32_t>(offset);
    const bool ok = name.starts_with("bytes") ? HexBytes(value, write.bytes) : QuotedText(value, write.bytes);
    if (!ok) return false;
  } else {
    return true;
  }
  // Appended in file order, which is the order FinishBlock applies them in.
  pending_.writes.push_back(std::move(write));
  return true;
}

bool ScenarioParser::FinishBlock() {
  PendingBlock& pending = pending_;
  if (!pending.hasHandle) return FailAt(pending.headerLine, "the block has no handle");
  if (!pending.hasSize) return FailAt(pending.headerLine, "the block has no size");
  FakeBlock& block = pending.block;
  // Steps and later lookups address a block by its handle, so a handle may occur only once.
  for (const FakeBlock& earlier : machine_.globalHeap) {
    if (earlier.hBlock == block.hBlock) {
      return FailAt(pending.headerLine, "another block already has the handle " + HexDigits(block.hBlock, 4));
    }
  }
  // Without a "held bytes" line the block holds its full size up to kMaxHeldBytesPerBlock. A block
  // can therefore report a large size while only its beginning takes up memory.
  const std::size_t held = pending.heldBytes.value_or(std::min<std::uint32_t>(block.dwBlockSize,
                                                                              kMaxHeldBytesPerBlock));
  if (heldInAll_ + held > kMaxHeldBytesInAll) {
    return FailAt(pending.headerLine, "the blocks hold more than " + std::to_string(kMaxHeldBytesInAll) +
                                          " bytes in all");
  }
  heldInAll_ += held;
  // Bytes that no write touches read as 0.
  block.bytes.assign(held, 0);
  for (const ContentWrite& write : pending.writes) {
    if (write.wholeBlock) {
      // A fill covers everything, including what earlier writes put there, so a "fill" line placed
      // after "bytes at" lines erases them.
      std::fill(block.bytes.begin(), block.bytes.end(), write.bytes.front());
      continue;
    }
    // The offset is tested first so that held - offset cannot wrap around. With 16 bytes held, 4
    // bytes at offset 14 fail because only 2 are left; at offset 20 the first test already fails.
    if (write.offset > held || write.bytes.size() > held - write.offset) {
      return FailAt(write.line, "the bytes at " + std::to_string(write.offset) + " run past the " +
                                    std::to_string(held) + " bytes the block holds");
    }
    std::copy(write.bytes.begin(), write.bytes.end(), block.bytes.begin() + write.offset);
  }
  if (!pending.label.empty()) labels_.emplace_back(pending.label, block.hBlock);
  // The block is moved out, so pending_ must not be read again until the next [block] header
  // replaces it.
  machine_.globalHeap.push_back(std::move(block));
  return true;
}

bool ScenarioParser::ParseStep(std::string_view content) {
  const std::size_t steps = recording_ ? kMaxRecordedSteps : kMaxTimelineSteps;
  if (machine_.timeline.size() >= steps) return Fail("more than " + std::to_string(steps) + " timeline steps");
  FakeStep step;
  // A step states only what changes: free memory, the heap figures and the session's counts carry
  // over from the step before. Block sizes, process counts, repeat and tick are not copied, so
  // they hold only what this line gives.
  if (!machine_.timeline.empty()) {
    const FakeStep& previous = machine_.timeline.back();
    step.freeBytes = previous.freeBytes;
    step.gdi = previous.gdi;
    step.user = previous.user;
    step.sessionObjects = previous.sessionObjects;
  }
  StepValues given;
  // Items are separated by blanks, so "free = 100" falls apart into three words and StepToken
  // refuses the first.
  for (std::string_view token : SplitWords(content)) {
    if (!StepToken(token, step, given)) return false;
  }
  if (IsHost()) {
    if (machine_.timeline.empty() && !given.hasFree) return Fail("the first step must give free");
    // A later step may give just one of the two and keep the other from the step before; the first
    // step has nothing to keep.
    if (machine_.timeline.empty() && given.hasGdi != given.hasUser) {
      return Fail("the first step gives the session's gdi and user together, or neither");
    }
    if (machine_.timeline.empty()) sessionCounted_ = given.hasGdi;
    if (!sessionCounted_ && (given.hasGdi || given.hasUser)) {
      return Fail("the session's gdi and user are given from the first step on, or never");
    }
  } else if (machine_.timeline.empty() && !(given.hasFree && given.hasGdi && given.hasUser)) {
    // On a Windows 3.x machine "none" counts as giving a heap, so an unmeasured heap still has to
    // be stated in the first step.
    return Fail("the first step must give free, gdi and user");
  }
  machine_.timeline.push_back(std::move(step));
  return true;
}

bool ScenarioParser::StepToken(std::string_view token, FakeStep& step, StepValues& given) {
  const std::size_t equals = token.find('=');
  // Refuses an item without =, one without a name and one without a value.
  if (equals == std::string_view::npos || equals == 0 || equals + 1 == token.size()) {
    return Fail("a step is a line of name=value items without blanks around =, found " + Shown(token));
  }
  const std::string name = Lower(token.substr(0, equals));
  const std::string_view value = token.substr(equals + 1);
  // Sets the flag on first use and fails on the second. Callers put it on the left of &&, so a
  // repeated item is refused before its value can overwrite the first.
  auto once = [&](bool& flag) {
    if (flag) return Fail(Shown(name) + " is given twice in one step");
    return flag = true;
  };
  if (name == "free") {
    // Both forms accept K and M; only a host's figure may also end in G.
    return once(given.hasFree) && (IsHost() ? Size(name, value, step.freeBytes) : FreeBytes(value, step.freeBytes));
  }
  if (name == "repeat") {
    std::uint64_t repeat = 0;
    if (!once(given.hasRepeat) || !Number(name, value, kMaxStepRepeat, repeat)) return false;
    if (repeat == 0) return Fail("repeat is at least 1");
    step.repeat = static_cast<std::uint32_t>(repeat);
    return true;
  }
  // Must come before the next two lines: on a host, gdi and user are object counts, on a Windows
  // 3.x machine they are heap figures.
  if (IsHost()) return HostStepToken(name, value, step, given);
  if (name == "gdi") return once(given.hasGdi) && HeapFigures(name, value, step.gdi);
  if (name == "user") return once(given.hasUser) && HeapFigures(name, value, step.user);
  return StepBlockSize(name, value, step);
}

bool ScenarioParser::StepBlockSize(std::string_view name, std::string_view value, FakeStep& step) {
  std::optional<Handle16> handle;
  for (const auto& [label, labelled] : labels_) {
    if (label == name) handle = labelled;
  }
  // Names start with a letter, so an item starting with a digit can only be a handle: 0x0A1E=4096
  // addresses the block with that handle.
  if (!handle && !name.empty() && IsDigit(name.front())) {
    std::uint64_t number = 0;
    if (!Number("a block handle", name, UINT16_MAX, number)) return false;
    handle = static_cast<Handle16>(number);
  }
  // A number parses whether or not such a block exists, so the handle is looked up among the
  // blocks described.
  const bool known = handle && std::any_of(machine_.globalHeap.begin(), machine_.globalHeap.end(),
                                           [&](const FakeBlock& block) { return block.hBlock == *handle; });
  if (!known) return Fail("no block named or with the handle " + Shown(name) + " (use free, gdi, user, repeat, "
                          "a block's name or its handle)");
  // Compares handles, not the words written, so a block given once by name and once by number is
  // also caught.
  for (const FakeBlockSize& earlier : step.blockSizes) {
    if (earlier.hBlock == *handle) return Fail("the block " + Shown(name) + " is given twice in one step");
  }
  // A block size left empty records that the block was given as "fail" in this step.
  FakeBlockSize size{*handle, std::nullopt};
  if (!SameWord(value, "fail")) {
    std::uint32_t bytes = 0;
    if (!NumberInto(std::string("the size of ") + std::string(name), value, bytes)) return false;
    size.size = bytes;
  }
  step.blockSizes.push_back(size);
  return true;
}

bool ScenarioParser::Finish() {
  if (machineLine_ == 0 && hostLine_ == 0) {
    return FailAt(std::max<std::uint32_t>(line_, 1), "the file has no [machine] or [host] section");
  }
  if (timelineLine_ == 0) {
    return FailAt(std::max<std::uint32_t>(line_, 1), "the file ends without a [timeline] section");
  }
  if (machine_.timeline.empty()) return FailAt(timelineLine_, "the [timeline] has no steps");
  return true;
}

// Both kinds of machine have a clock.
bool ScenarioParser::ClockSetting(const std::string& name, std::string_view value) {
  if (name == "tick count") return NumberInto(name, value, machine_.tickCount);
  // Only "clock" gets this far, because callers let just the two keys of IsClockKey through.
  if (SameWord(value, "fixed") || SameWord(value, "running")) {
    machine_.clock = SameWord(value, "fixed") ? FakeClock::Fixed : FakeClock::Running;
    return true;
  }
  return Fail("clock is fixed or running, not " + Shown(value));
}

bool ScenarioParser::HostSetting(const std::string& name, std::string_view value) {
  if (name == "physical memory") {
    hostValues_.hasPhysical = Size(name, value, hostValues_.physicalBytes);
    return hostValues_.hasPhysical;
  }
  if (name == "page file" || name == "commit limit") {
    std::uint64_t bytes = 0;
    if (!Size(name, value, bytes)) return false;
    (name == "page file" ? hostValues_.pageFileBytes : hostValues_.commitLimitBytes) = bytes;
    // Tested after each of the two lines, so the second one is refused whichever comes first.
    if (hostValues_.pageFileBytes && hostValues_.commitLimitBytes) {
      return Fail("give the page file or the commit limit, not both (the commit limit is physical memory plus "
                  "the page file)");
    }
    return true;
  }
  if (name == "gdi quota") return Quota(name, value, machine_.host->quotas.Gdi);
  if (name == "user quota") return Quota(name, value, machine_.host->quotas.User);
  if (name == "recording") {
    if (SameWord(value, "yes") || SameWord(value, "no")) {
      // Takes effect with the next line, which is then read under the limits of a recording.
      recording_ = SameWord(value, "yes");
      return true;
    }
    return Fail("recording is yes or no, not " + Shown(value));
  }
  if (name == "gui objects") {
    // "not counted" is two words, so it is normalised first and may have any spacing between them.
    if (SameWord(value, "counted") || JoinLower(SplitWords(value)) == "not counted") {
      machine_.host->countsGuiObjects = SameWord(value, "counted");
      return true;
    }
    return Fail("gui objects is counted or not counted, not " + Shown(value));
  }
  if (IsClockKey(name)) return ClockSetting(name, value);
  return Fail("unknown key " + Shown(name) + " in [host]");
}

bool ScenarioParser::ProcessSetting(const std::string& name, std::string_view value) {
  FakeProcess& process = pendingProcess_.process;
  if (name == "name") {
    if (!IsName(value, kLongestLabel) || IsTimelineWord(value)) {
      return Fail("a process name is a letter and up to 15 more letters, digits or _, and not free, gdi, user, tick or "
                  "repeat: " + Shown(value));
    }
    pendingProcess_.label = Lower(value);
    if (std::find(processLabels_.begin(), processLabels_.end(), pendingProcess_.label) != processLabels_.end()) {
      return Fail("another process is already named " + Shown(value));
    }
    return true;
  }
  if (name == "image") {
    if (value.size() > kLongestImageName) {
      return Fail("an image name has at most " + std::to_string(kLongestImageName) + " characters: " + Shown(value));
    }
    process.image = std::string(value);
    return true;
  }
  if (name == "id") {
    // Equal ids are not refused here, because two processes may have the same id as long as they
    // do not run at the same time. ProcessCounts enforces that.
    pendingProcess_.hasId = NumberInto(name, value, process.id);
    return pendingProcess_.hasId;
  }
  if (name == "opens") {
    if (SameWord(value, "yes") || SameWord(value, "no")) {
      process.opens = SameWord(value, "yes");
      return true;
    }
    return Fail("opens is yes or no, not " + Shown(value));
  }
  return Fail("unknown key " + Shown(name) + " in [process]");
}

// The host's memory status as its probe reports it: no CMOS, 640 KB of base memory, the rest extended, the
// swap file beyond physical memory.
bool ScenarioParser::FinishHost() {
  if (!hostValues_.hasPhysical) return FailAt(hostLine_, "[host] gives no physical memory");
  const std::uint64_t physical = hostValues_.physicalBytes;
  const std::uint64_t pageFile = hostValues_.pageFileBytes.value_or(0);
  // HostSetting lets only one of the two figures through. 8G of memory with a 2G page file gives a
  // limit of 10G; with neither line, the limit equals the physical memory. The sum cannot
  // overflow, as Size keeps each part to at most 2^50.
  const std::uint64_t commitLimit = hostValues_.commitLimitBytes.value_or(physical + pageFile);
  if (commitLimit < physical) return FailAt(hostLine_, "the commit limit is less than the physical memory");
  machine_.host->memory = HostMemoryTotals{physical, commitLimit};
  machine_.version = kHostVersion;
  machine_.cmos.reset();
  machine_.platformMemory = HostPlatformMemorySizes(physical);
  machine_.winFlags = kHostWinFlags;
  // The swap file and page size come from the same calculation the host probe's figures use, and
  // only these two fields are taken over.
  MEMMANINFO info;
  FillHostMemManInfo(physical, commitLimit, info);
  machine_.swapFilePages = info.dwSwapFilePages;
  machine_.pageSize = info.wPageSize;
  return true;
}

bool ScenarioParser::FinishProcess() {
  const PendingProcess& pending = pendingProcess_;
  if (pending.label.empty()) return FailAt(pending.headerLine, "the process has no name");
  if (pending.process.image.empty()) return FailAt(pending.headerLine, "the process has no image");
  if (!pending.hasId) return FailAt(pending.headerLine, "the process has no id");
  // The three lists must grow together, since ProcessCounts uses a label's position as the index
  // into all of them. A process starts out as not running.
  processLabels_.push_back(pending.label);
  courses_.emplace_back();
  machine_.host->processes.push_back(pending.process);
  return true;
}

bool ScenarioParser::HostStepToken(const std::string& name, std::string_view value, FakeStep& step,
                                   StepValues& given) {
  if (name == "tick") {
    if (given.hasTick) return Fail("tick is given twice in one step");
    given.hasTick = true;
    std::uint32_t tick = 0;
    if (!NumberInto(name, value, tick)) return false;
    step.sampleTick = tick;
    return true;
  }
  if (name == "gdi" || name == "user") {
    bool& flag = name == "gdi" ? given.hasGdi : given.hasUser;
    if (flag) return Fail(Shown(name) + " is given twice in one step");
    flag = true;
    std::uint64_t objects = 0;
    if (!Number("the session's " + name, value, kMaxScenarioObjects, objects)) return false;
    // Starts from the counts carried over, or from zeros when there are none, and then changes one
    // of them. After a step with 300 and 200, "gdi=310" gives 310 and 200.
    GuiObjectCounts& session = step.sessionObjects.emplace(step.sessionObjects.value_or(GuiObjectCounts{}));
    (name == "gdi" ? session.Gdi : session.User) = static_cast<std::uint32_t>(objects);
    return true;
  }
  return ProcessCounts(name, value, step);
}

// name=gdi/user starts a process or changes its counts; name=end ends it. Two running processes never share
// an id, and an ended one does not come back: a process started again is another [process].
bool ScenarioParser::ProcessCounts(const std::string& name, std::string_view value, FakeStep& step) {
  // StepToken has already turned the name into lower case, the form the labels are stored in, so a
  // plain comparison is enough.
  const auto label = std::find(processLabels_.begin(), processLabels_.end(), name);
  if (label == processLabels_.end()) {
    return Fail("no process named " + Shown(name) + " (use free, gdi, user, repeat or a process's name)");
  }
  const std::size_t index = static_cast<std::size_t>(label - processLabels_.begin());
  for (const FakeProcessCounts& earlier : step.processCounts) {
    if (earlier.process == index) return Fail("the process " + Shown(name) + " is given twice in one step");
  }
  ProcessCourse& course = courses_[index];
  // Tested before the value is looked at, so both new counts and a second "end" are refused for a
  // process that has ended.
  if (course.endedAt != 0) {
    return Fail("the process " + Shown(name) + " ended at line " + std::to_string(course.endedAt) +
                "; a process started again is another [process]");
  }
  if (SameWord(value, "end")) {
    if (!course.running) return Fail("the process " + Shown(name) + " ends before it has started");
    // Effective at once, even for later items on the same line: "a=end b=10/5" is accepted when a
    // and b share an id, while "b=10/5 a=end" is not.
    course.running = false;
    course.endedAt = line_;
    step.processCounts.push_back({index, std::nullopt});
    return true;
  }
  const std::size_t slash = value.find('/');
  if (slash == std::string_view::npos) {
    return Fail("a process's counts are gdi/user, as in 120/45, or end, not " + Shown(value));
  }
  std::uint64_t gdi = 0;
  std::uint64_t user = 0;
  if (!Number(name + "'s gdi objects", value.substr(0, slash), kMaxScenarioObjects, gdi) ||
      !Number(name + "'s user objects", value.substr(slash + 1), kMaxScenarioObjects, user)) {
    return false;
  }
  // Only a start needs the check for a shared id; a process already running passed it when it
  // started.
  if (!course.running) {
    const std::vector<FakeProcess>& processes = machine_.host->processes;
    for (std::size_t other = 0; other < processes.size(); ++other) {
      // The starting process is not yet marked as running, so the loop does not match it against
      // itself.
      if (courses_[other].running && processes[other].id == processes[index].id) {
        return Fail("the process " + Shown(name) + " starts while " + Shown(processLabels_[other]) +
                    " still runs with the id " + std::to_string(processes[index].id));
      }
    }
    course.running = true;
  }
  step.processCounts.push_back(
      {index, GuiObjectCounts{static_cast<std::uint32_t>(gdi), static_cast<std::uint32_t>(user)}});
  return true;
}

// Bytes, or with the suffix K, M or G in KB, MB or GB.
bool ScenarioParser::Size(std::string_view what, std::string_view text, std::uint64_t& value) {
  std::uint64_t unit = 1;
  // K, M and G are not hexadecimal digits, so a suffix is never mistaken for part of a number:
  // 0x10K is 16 KB.
  const char last = text.empty() ? '\0' : LowerChar(text.back());
  if (last == 'k') unit = std::uint64_t{1} << 10;
  if (last == 'm') unit = std::uint64_t{1} << 20;
  if (last == 'g') unit = std::uint64_t{1} << 30;
  const std::string_view digits = unit == 1 ? text : text.substr(0, text.size() - 1);
  // A petabyte is far beyond any machine; the bound keeps every sum of sizes inside 64 bits.
  constexpr std::uint64_t kLargestSize = std::uint64_t{1} << 50;
  // Dividing the bound by the unit keeps the product below within it: with G at most 1048576 is
  // accepted, which is exactly 2^50 bytes.
  if (!Number(what, digits, kLargestSize / unit, value)) return false;
  value *= unit;
  return true;
}

// A quota as the registry holds it, or absent where it names none.
// Any value a registry DWORD can hold: the program takes it into Windows' range as it does the registry's.
bool ScenarioParser::Quota(std::string_view what, std::string_view text, std::optional<std::uint32_t>& value) {
  if (SameWord(text, "absent")) {
    value.reset();
    return true;
  }
  std::uint64_t quota = 0;
  // The upper bound is the full 32-bit range, so the cast after it loses nothing.
  if (!Number(what, text, std::numeric_limits<std::uint32_t>::max(), quota)) return false;
  value = static_cast<std::uint32_t>(quota);
  return true;
}

// The common check behind every number in a scenario. On failure value is left as it was and the
// message names what was being read.
bool ScenarioParser::Number(std::string_view what, std::string_view text, std::uint64_t largest,
                            std::uint64_t& value) {
  const std::optional<std::uint64_t> parsed = ParseUnsigned(text);
  if (!parsed) return Fail("bad number " + Shown(text) + " for " + std::string(what) + " (write 123 or 0x7B)");
  if (*parsed > largest) {
    return Fail(std::string(what) + ": " + Shown(text) + " is too large (at most " + std::to_string(largest) + ")");
  }
  value = *parsed;
  return true;
}

template <typename Value>
bool ScenarioParser::NumberInto(std::string_view what, std::string_view text, Value& target) {
  std::uint64_t value = 0;
  // The bound comes from the type of the target, so 65536 for a 16-bit field is refused instead of
  // being cut down to 0.
  if (!Number(what, text, std::numeric_limits<Value>::max(), value)) return false;
  target = static_cast<Value>(value);
  return true;
}

// Bytes, or KB and MB with the suffix K or M.
bool ScenarioParser::FreeBytes(std::string_view text, std::uint64_t& value) {
  std::uint64_t unit = 1;
  if (!text.empty() && (text.back() == 'K' || text.back() == 'k')) unit = 1024;
  if (!text.empty() && (text.back() == 'M' || text.back() == 'm')) unit = 1024 * 1024;
  const std::string_view digits = unit == 1 ? text : text.substr(0, text.size() - 1);
  // The bound is divided by the unit so that the multiplication after it stays within 64 bits.
  if (!Number("free", digits, UINT64_MAX / unit, value)) return false;
  value *= unit;
  return true;
}

// free/size, a size of 65536 or 0 standing for a full segment, or none where the heap is not measured.
bool ScenarioParser::HeapFigures(std::string_view what, std::string_view text, std::optional<HeapSpaces>& value) {
  if (SameWord(text, "none")) {
    // Clears a figure carried over from the step before, so the heap counts as not measured from
    // this step until a later one gives figures again.
    value.reset();
    return true;
  }
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) {
    return Fail(std::string(what) + " is free/size or none, not " + Shown(text));
  }
  std::uint64_t freeBytes = 0;
  std::uint64_t size = 0;
  if (!Number(std::string(what) + " free bytes", text.substr(0, slash), UINT16_MAX, freeBytes) ||
      !Number(std::string(what) + " size", text.substr(slash + 1), kLargestHeapSize, size)) {
    return false;
  }
  // The mask maps a size of 65536 to 0, the 16-bit form of a full segment; smaller sizes pass
  // unchanged.
  value = HeapSpaces{static_cast<std::uint16_t>(freeBytes), static_cast<std::uint16_t>(size & 0xFFFFu)};
  return true;
}

bool ScenarioParser::HexBytes(std::string_view text, std::vector<std::uint8_t>& bytes) {
  // Pairs must be separated by blanks: "4D 69" gives two bytes, while "4D69" is one word of four
  // characters and is refused.
  for (std::string_view pair : SplitWords(text)) {
    const std::optional<std::uint8_t> byte = ParseHexPair(pair);
    if (!byte) return Fail("bytes are pairs of hex digits such as 4D 69, not " + Shown(pair));
    bytes.push_back(*byte);
  }
  return true;
}

// A text in double quotes; \" \\ and \xHH stand for a quote, a backslash and any byte.
bool ScenarioParser::QuotedText(std::string_view text, std::vector<std::uint8_t>& bytes) {
  // The length is tested because a single quote character would pass as both the first and the
  // last one.
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') {
    return Fail("a text is written in double quotes, as in \"Mi&n\": " + Shown(text));
  }
  const std::string_view inner = text.substr(1, text.size() - 2);
  for (std::size_t index = 0; index < inner.size(); ++index) {
    const char c = inner[index];
    if (c == '"') return Fail("a quote inside a text is written \\\"");
    if (c != '\\') {
      bytes.push_back(static_cast<std::uint8_t>(c));
      continue;
    }
    // Reached by a value such as "abc\" whose closing quote is itself preceded by a backslash: the
    // inner part then ends in that backslash.
    if (index + 1 >= inner.size()) return Fail("a text ends in a lone backslash");
    const char escaped = inner[++index];
    if (escaped == '"' || escaped == '\\') {
      bytes.push_back(static_cast<std::uint8_t>(escaped));
    } else if (escaped == 'x' && index + 2 < inner.size() && ParseHexPair(inner.substr(index + 1, 2))) {
      bytes.push_back(*ParseHexPair(inner.substr(index + 1, 2)));
      // Steps over the two digits; the loop's own increment then moves to the next character. In
      // \x4D the index goes from the x to the D.
      index += 2;
    } else {
      return Fail("unknown escape in a text (use \\\" \\\\ or \\xHH)");
    }
  }
  if (bytes.empty()) return Fail("an empty text");
  return true;
}

bool ScenarioParser::ModuleHandle(std::string_view text, Handle16& handle) {
  // Module names begin with a letter, so a leading digit means the handle is given directly. It
  // need not belong to a module in the list.
  if (!text.empty() && IsDigit(text.front())) return NumberInto("owner", text, handle);
  for (const FakeModule& module : machine_.modules) {
    if (SameWord(module.name, text)) {
      handle = module.handle;
      return true;
    }
  }
  return Fail("no module named " + Shown(text) + " (name it with a module line in [machine])");
}

bool ScenarioParser::NumberList(std::string_view what, std::string_view text, std::vector<std::uint32_t>& values) {
  // A copy is needed to turn commas into blanks, so "1, 3,4" splits into 1, 3 and 4. The items are
  // views into it, so it must live as long as the loop.
  std::string spaced(text);
  std::replace(spaced.begin(), spaced.end(), ',', ' ');
  for (std::string_view item : SplitWords(spaced)) {
    if (values.size() >= kMaxFailingNextCalls) {
      return Fail(std::string(what) + " lists more than " + std::to_string(kMaxFailingNextCalls) + " calls");
    }
    std::uint32_t call = 0;
    if (!NumberInto(what, item, call)) return false;
    if (call == 0) return Fail(std::string(what) + " counts calls from 1");
    values.push_back(call);
  }
  // A value made of commas alone is not empty for ParseSetting but yields no items, and is refused
  // here.
  if (values.empty()) return Fail(std::string(what) + " lists no calls");
  return true;
}

}  // namespace

std::string ScenarioError::Describe() const {
  if (line == 0) return fileName + ": " + problem;
  return fileName + ", line " + std::to_string(line) + ": " + problem;
}

// Each call uses a parser of its own, so nothing carries over from one text to the next.
ScenarioResult ParseScenario(std::string_view text, std::string_view fileName) {
  return ScenarioParser(fileName).Parse(text);
}

ScenarioResult LoadScenarioFile(const std::filesystem::path& file) {
  // UTF-8 on every host; the narrow conversion of a wide path could fail on Windows.
  const std::u8string utf8 = file.u8string();
  // Copies the UTF-8 bytes unchanged into a plain string, the type the messages are built from.
  const std::string name(utf8.begin(), utf8.end());
  // Read as the settings file is: a plain file on a disk only, at most one byte over the limit (which shows that
  // the file is too large without reading the rest; a recording may be large, a hand-written file is small), and
  // never a device or a pipe, which could keep the start waiting for ever.
  std::optional<std::string> text = platform_files::ReadAtMost(file, kMaxRecordingBytes + 1);
  if (!text) {
    // An empty result does not say why the read failed, so the path is inspected afterwards to
    // find the reason for the message.
    const platform_files::PathFacts facts = platform_files::Inspect(file);
    const std::string reason = facts.kind == platform_files::PathKind::Missing ? "the file cannot be found"
                                                                               : std::string(CauseText(facts.cause));
    return ScenarioResult{std::nullopt, ScenarioError{name, 0, reason}};
  }
  // A file over the limit arrives here with one byte too many, and ParseLines turns that into the
  // message about its size.
  return ParseScenario(*text, name);
}

}  // namespace galemetr
