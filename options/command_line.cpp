// The program's command line.
#include "options/command_line.h"

#include <optional>

namespace galemetr {
namespace {

// Turns the arguments into one CommandLine, whose Error says why if they were refused. Parser
// walks the arguments once: Take recognises one option, Value may consume the next argument by
// moving the shared index_, and the first refusal ends the walk. Rules between options are checked
// only after the walk, so "--watch 60 --check" is as good as the reverse order. The limits in the
// usage text are written by hand: its 3600 seconds must follow kLongestWatchSeconds if that
// changes.
constexpr std::string_view kUsage =
    "Usage: galemetr.exe [--record FILE]\n"
    "       galemetr.exe --check [--watch SECONDS] [--format=plugin|prometheus|table]\n"
    "\n"
    "Without options GaleMetr watches free memory and the GDI and USER objects of this machine (or of the\n"
    "machine the scenario file in GALEMETR_PROBE describes) and warns before they run out.\n"
    "\n"
    "  --record FILE     also write what it sees, sample by sample, as a scenario file that replays anywhere\n"
    "                    (GALEMETR_PROBE=FILE); at most 7 days of samples or 256 MB\n"
    "  --check           sample once, print one line for a monitoring agent and exit with its status:\n"
    "                    0 OK, 1 WARNING (an alarm of the settings stands), 2 CRITICAL (a process or the\n"
    "                    session reaches its GDI or USER limit within 15 minutes, or free memory is below\n"
    "                    half the memory alarm), 3 UNKNOWN; no window, nothing written, beside a running\n"
    "                    monitor\n"
    "  --watch SECONDS   with --check: sample for that long (0 to 3600) at the Test Seconds interval, so\n"
    "                    that growth and forecasts exist\n"
    "  --format=FORMAT   with --check: plugin (the default: text | performance data), prometheus (the\n"
    "                    metrics text), table (the GUI Objects by Process rows)\n"
    "  --help            print this text\n"
    "\n"
    "galemetrc.exe is the same program for consoles: cmd.exe and PowerShell wait for it and see its output\n"
    "and exit status.\n";

std::string Narrow(std::wstring_view text) {
  std::string narrow;
  // What is not printable ASCII becomes '?', a line feed included, so a message that quotes an
  // argument stays on one line.
  for (wchar_t c : text) narrow += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
  return narrow;
}

std::optional<std::uint32_t> Seconds(std::wstring_view text) {
  // Seven digits at most keep the sum below from overflowing: 9999999 fits in 32 bits. Leading
  // zeros count, so "0000060" is 60 and "00000060" is refused.
  if (text.empty() || text.size() > 7) return std::nullopt;
  std::uint32_t value = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - L'0');
  }
  return value;
}

std::optional<CheckFormat> Format(std::wstring_view text) {
  if (text == L"plugin") return CheckFormat::Plugin;
  if (text == L"prometheus") return CheckFormat::Prometheus;
  if (text == L"table") return CheckFormat::Table;
  return std::nullopt;
}

// One object serves one Parse: the result and the two flags are not reset for a second.
class Parser {
 public:
  explicit Parser(std::span<const std::wstring> arguments) : arguments_(arguments) {}

  CommandLine Parse() {
    for (index_ = 0; index_ < arguments_.size() && result_.Error.empty(); ++index_) Take(arguments_[index_]);
    if (!result_.Error.empty()) {
      // A refusal is said the way the caller reads: a check's as its UNKNOWN line.
      for (const std::wstring& argument : arguments_) {
        // The walk may have stopped before it reached --check, so all arguments are searched
        // again: "--bogus --check" is still answered as a check.
        if (argument == L"--check") result_.Mode = ProgramMode::Check;
      }
      return result_;
    }
    if (result_.Mode != ProgramMode::Check && (watchGiven_ || formatGiven_)) {
      Refuse(std::string(watchGiven_ ? "--watch" : "--format") + " is an option of --check");
    } else if (result_.Mode == ProgramMode::Check && !result_.RecordFile.empty()) {
      Refuse("--record and --check do not go together: a check writes nothing");
    }
    return result_;
  }

 private:
  void Take(std::wstring_view argument) {
    // Only the first '=' divides: "--record=a=b" names the file "a=b". Without one, substr takes
    // the whole argument as the name.
    const std::size_t equals = argument.find(L'=');
    const std::wstring_view name = argument.substr(0, equals);
    const std::optional<std::wstring_view> attached =
        equals == std::wstring_view::npos ? std::nullopt : std::optional(argument.substr(equals + 1));
    if (argument == L"--help" || argument == L"-h" || argument == L"/?") {
      result_.Mode = ProgramMode::Help;
    } else if (argument == L"--check") {
      // Help wins in either order: a --check after --help does not take the mode back.
      if (result_.Mode != ProgramMode::Help) result_.Mode = ProgramMode::Check;
    } else if (name == L"--watch") {
      TakeWatch(Value(name, attached));
    } else if (name == L"--format") {
      TakeFormat(Value(name, attached));
    } else if (name == L"--record") {
      const std::optional<std::wstring_view> file = Value(name, attached);
      // "--record=" attaches an empty value, which Value passes on; a missing value comes back as
      // nullopt with its refusal already made.
      if (file && file->empty()) Refuse("--record needs a file name");
      if (file && !file->empty()) result_.RecordFile = std::wstring(*file);
    } else {
      Refuse("unknown option " + Narrow(argument));
    }
  }

  // The value attached with = or the next argument.
  std::optional<std::wstring_view> Value(std::wstring_view name, std::optional<std::wstring_view> attached) {
    if (attached) return attached;
    // Moving index_ here makes the loop in Parse step over the value: after "--watch 60" the next
    // Take sees what follows the 60.
    if (index_ + 1 < arguments_.size()) return std::wstring_view(arguments_[++index_]);
    Refuse(Narrow(name) + " needs a value");
    return std::nullopt;
  }

  void TakeWatch(std::optional<std::wstring_view> text) {
    if (!text) return;
    // Kept apart from the number, since 0 is a valid watch and must still be refused without
    // --check.
    watchGiven_ = true;
    const std::optional<std::uint32_t> seconds = Seconds(*text);
    if (!seconds || *seconds > kLongestWatchSeconds) {
      Refuse("--watch takes whole seconds from 0 to " + std::to_string(kLongestWatchSeconds) + ", not " +
             Narrow(*text));
      return;
    }
    result_.WatchSeconds = *seconds;
  }

  void TakeFormat(std::optional<std::wstring_view> text) {
    if (!text) return;
    formatGiven_ = true;
    const std::optional<CheckFormat> format = Format(*text);
    if (!format) {
      Refuse("--format is plugin, prometheus or table, not " + Narrow(*text));
      return;
    }
    result_.Format = *format;
  }

  void Refuse(std::string why) {
    // The first reason stays. An empty Error means no refusal, so a reason must never be empty.
    if (result_.Error.empty()) result_.Error = std::move(why);
  }

  // Borrowed from the caller, whose arguments must outlive Parse; the file name and messages in
  // the result are copies.
  std::span<const std::wstring> arguments_;
  std::size_t index_ = 0;
  CommandLine result_;
  bool watchGiven_ = false;
  bool formatGiven_ = false;
};

}  // namespace

CommandLine ParseCommandLine(std::span<const std::wstring> arguments) { return Parser(arguments).Parse(); }

std::string_view UsageText() { return kUsage; }

}  // namespace galemetr
