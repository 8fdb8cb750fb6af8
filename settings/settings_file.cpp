// The settings file's bounded read and its save: a new file of an unguessable name beside it, then one-step replace.
#include "settings/settings_file.h"

#include <algorithm>
#include <string>
#include <type_traits>
#include <system_error>
#include <thread>
#include <vector>

#include "settings/file_causes.h"
#include "settings/settings_file_platform.h"

namespace galemetr {
namespace {

namespace fs = std::filesystem;
using platform_files::MoveResult;
using platform_files::NewFileResult;
using platform_files::PathFacts;
using platform_files::PathCause;
using platform_files::PathKind;

// The names are unpredictable, so only a chance collision or a save of another copy takes one; a few tries are
// plenty, and the bound keeps a folder full of planted names from holding up a save for long.
constexpr int kNameAttempts = 16;
constexpr std::size_t kTokenDigits = 16;
constexpr std::size_t kSuffixLength = 1 + kTokenDigits + 4;  // ".<token>.tmp"
// Short pauses between tries: a handle that opens the file again and again (copies starting, a scanner) leaves
// only short gaps, and over kBusyRetryTime these pauses give a hundred tries or so to land in one, where pauses
// growing to 200 ms gave about fourteen, which two savers and a steady reader on a loaded machine used up.
constexpr std::chrono::milliseconds kFirstRetryPause{2};
constexpr std::chrono::milliseconds kLongestRetryPause{20};

template <typename Char>
Char LowerAscii(Char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<Char>(c - 'A' + 'a') : c;
}

template <typename Char>
bool IsHexDigit(Char c) {
  return (c >= '0' && c <= '9') || (LowerAscii(c) >= 'a' && LowerAscii(c) <= 'f');
}

// The length of a character starting at `at` in the units the system counts a name in (UTF-16 units on Windows,
// bytes of UTF-8 on Linux and under Wine), and how many of the text's units it takes.
struct CharacterSize {
  std::size_t units;     // of the text
  std::size_t measured;  // in the system's count
};

template <typename Char>
CharacterSize CharacterAt(std::basic_string_view<Char> text, std::size_t at) {
  const auto unit = static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<Char>>(text[at]));
  if constexpr (sizeof(Char) == 1) {
    // A UTF-8 character: its lead byte and the continuation bytes after it.
    std::size_t units = 1;
    while (at + units < text.size() && (static_cast<unsigned char>(text[at + units]) & 0xC0) == 0x80) ++units;
    (void)unit;
    return {units, units};
  } else {
    const bool pair = unit >= 0xD800 && unit <= 0xDBFF && at + 1 < text.size();
    if (!platform_files::NamesAreCountedInBytes()) return {pair ? 2u : 1u, pair ? 2u : 1u};
    if (pair) return {2, 4};
    return {1, unit < 0x80 ? 1u : unit < 0x800 ? 2u : 3u};
  }
}

// The file's name as it starts a new file's name: cut so that the whole name fits in the system's count,
// never inside a character.
template <typename Char>
std::basic_string_view<Char> TemporaryStem(std::basic_string_view<Char> fileName) {
  constexpr std::size_t kLongestStem = platform_files::kLongestName - kSuffixLength;
  std::size_t length = 0;
  std::size_t measured = 0;
  while (length < fileName.size()) {
    const CharacterSize next = CharacterAt(fileName, length);
    if (measured + next.measured > kLongestStem) break;
    length += next.units;
    measured += next.measured;
  }
  return fileName.substr(0, length);
}

// "<stem>.<16 hexadecimal digits>.tmp", the stem's letters in any case (the same file may be named in another
// case on Windows).
template <typename Char>
bool IsTemporaryNameOf(std::basic_string_view<Char> name, std::basic_string_view<Char> fileName) {
  const std::basic_string_view<Char> stem = TemporaryStem(fileName);
  if (name.size() != stem.size() + kSuffixLength) return false;
  if (!std::equal(stem.begin(), stem.end(), name.begin(),
                  [](Char a, Char b) { return LowerAscii(a) == LowerAscii(b); })) {
    return false;
  }
  const std::basic_string_view<Char> suffix = name.substr(stem.size());
  const Char tmp[] = {'.', 't', 'm', 'p'};
  return suffix[0] == '.' && std::all_of(suffix.begin() + 1, suffix.begin() + 1 + kTokenDigits, IsHexDigit<Char>) &&
         std::equal(tmp, tmp + 4, suffix.end() - 4, [](Char a, Char b) { return a == LowerAscii(b); });
}

// The folders a save makes for its file, removed again when the save does not succeed, so that a file that
// cannot be saved leaves nothing behind.
class FoldersForSave {
 public:
  FoldersForSave() = default;
  FoldersForSave(const FoldersForSave&) = delete;
  FoldersForSave& operator=(const FoldersForSave&) = delete;
  ~FoldersForSave() {
    std::error_code error;
    for (auto folder = made_.rbegin(); folder != made_.rend(); ++folder) fs::remove(*folder, error);
  }

  bool Make(const fs::path& folder) {
    std::vector<fs::path> missing;
    std::error_code error;
    for (fs::path at = folder; !at.empty() && !fs::exists(at, error); at = at.parent_path()) {
      missing.push_back(at);
      if (at == at.parent_path()) break;
    }
    for (auto next = missing.rbegin(); next != missing.rend(); ++next) {
      if (!fs::create_directory(*next, error)) return false;
      made_.push_back(*next);
    }
    return true;
  }

  void Keep() { made_.clear(); }

 private:
  std::vector<fs::path> made_;
};

// Puts the new file in place, trying again, with growing pauses, while another program's handle is in the way.
SaveFailure MoveWithRetries(const fs::path& temporary, const fs::path& target, bool replacing) {
  const auto giveUp = std::chrono::steady_clock::now() + kBusyRetryTime;
  std::chrono::milliseconds pause = kFirstRetryPause;
  for (;;) {
    const MoveResult result = platform_files::MoveIntoPlace(temporary, target, replacing);
    if (result == MoveResult::Moved) return SaveFailure::None;
    if (result == MoveResult::Failed) return SaveFailure::CannotWrite;
    if (std::chrono::steady_clock::now() + pause > giveUp) return SaveFailure::InUse;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, kLongestRetryPause);
  }
}

// Writes the new file under the first free name and moves it into place.
SaveFailure WriteBesideAndReplace(const fs::path& target, std::string_view bytes, bool replacing, bool inPlace,
                                  const TokenSource& nextToken) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const fs::path temporary = TemporaryFilePath(target, nextToken());
    const NewFileResult result = platform_files::WriteNewFile(temporary, bytes, target);
    if (result == NewFileResult::NameTaken) continue;
    if (result == NewFileResult::Failed) return SaveFailure::CannotWrite;
    if (inPlace) {
      // The new file is the whole save, flushed, until the file itself holds it all: a crash in between leaves
      // it beside the file. Written over in place, the file keeps every name it has.
      if (!platform_files::OverwriteInPlace(target, bytes)) return SaveFailure::CannotWrite;
      platform_files::RemoveNewFile(temporary);
      return SaveFailure::None;
    }
    const SaveFailure moved = MoveWithRetries(temporary, target, replacing);
    if (moved != SaveFailure::None) platform_files::RemoveNewFile(temporary);
    return moved;
  }
  return SaveFailure::NoFreeName;
}

// Why a file of these facts cannot be replaced by a save; None when it can.
SaveFailure RefusalFor(const PathFacts& facts) {
  switch (facts.kind) {
    case PathKind::Missing: return SaveFailure::None;
    case PathKind::PlainFile: return facts.readOnly ? SaveFailure::ReadOnly : SaveFailure::None;
    case PathKind::NotPlain: return SaveFailure::NotAFile;
    case PathKind::Unreachable: return SaveFailure::Unreachable;
  }
  return SaveFailure::Unreachable;
}

const wchar_t* ReasonText(SaveFailure failure) {
  switch (failure) {
    case SaveFailure::None: return L"it was saved";
    case SaveFailure::TooLarge: return L"the settings would make it larger than 1,048,576 bytes";
    case SaveFailure::PathTooLong: return L"the path is longer than the system takes";
    case SaveFailure::NotAFile: return L"it is not a file but a folder or a device";
    case SaveFailure::Unreachable: return L"it is a link that leads nowhere or cannot be followed";
    case SaveFailure::ReadOnly: return L"the file is read-only";
    case SaveFailure::Unreadable:
      return L"the file cannot be read or is larger than 1,048,576 bytes, so it is left as it is";
    case SaveFailure::InUse: return L"another program keeps the file from being replaced";
    case SaveFailure::NoFreeName: return L"every name tried for the new file beside it was taken";
    case SaveFailure::CannotWrite: return L"a new file could not be written beside it";
  }
  return L"";
}

}  // namespace

std::wstring SaveFailureMessage(const fs::path& file, SaveFailure failure) {
  return L"The settings could not be saved to " + file.wstring() + L": " + ReasonText(failure) + L".";
}

std::wstring SaveFailureMessage(const fs::path& file, const SaveResult& result) {
  if (result.cause == PathCause::None) return SaveFailureMessage(file, result.failure);
  const std::string_view cause = CauseText(result.cause);
  std::wstring reason(cause.begin(), cause.end());  // the table's words are ASCII
  if (result.failure == SaveFailure::Unreadable) reason += L", so it is left as it is";
  return L"The settings could not be saved to " + file.wstring() + L": " + reason + L".";
}

std::optional<std::string> ReadWholeFile(const fs::path& file) {
  try {
    // One byte more than the limit tells a file over it without reading the rest.
    std::optional<std::string> bytes = platform_files::ReadAtMost(file, kMaxSettingsFileBytes + 1);
    if (!bytes || bytes->size() > kMaxSettingsFileBytes) return std::nullopt;
    return bytes;
  } catch (...) {
    return std::nullopt;
  }
}

SaveResult WhyNotRead(const fs::path& file) {
  try {
    const PathFacts facts = platform_files::Inspect(file);
    if (facts.kind == PathKind::Missing) return {};
    if (facts.kind != PathKind::PlainFile) return {RefusalFor(facts), facts.cause};
    return {SaveFailure::Unreadable, platform_files::WhyUnreadable(file)};
  } catch (...) {
    return {SaveFailure::Unreadable};
  }
}

fs::path TemporaryFilePath(const fs::path& file, std::uint64_t token) {
  static constexpr char kDigits[] = "0123456789abcdef";
  fs::path::string_type name(TemporaryStem<fs::path::value_type>(file.filename().native()));
  name.push_back('.');
  for (int shift = 60; shift >= 0; shift -= 4) {
    name.push_back(static_cast<fs::path::value_type>(kDigits[(token >> shift) & 0xF]));
  }
  for (const char c : {'.', 't', 'm', 'p'}) name.push_back(static_cast<fs::path::value_type>(c));
  return file.parent_path() / name;
}

SaveResult WriteFileAtomically(const fs::path& file, std::string_view bytes) {
  return WriteFileAtomically(file, bytes, platform_files::UnpredictableNumber);
}

SaveResult WriteFileAtomically(const fs::path& file, std::string_view bytes, const TokenSource& nextToken) {
  try {
    if (bytes.size() > kMaxSettingsFileBytes) return {SaveFailure::TooLarge};
    if (!platform_files::PathFits(file)) return {SaveFailure::PathTooLong};
    const PathFacts facts = platform_files::Inspect(file);
    if (const SaveFailure refused = RefusalFor(facts); refused != SaveFailure::None) {
      return {refused, refused == SaveFailure::ReadOnly ? PathCause::None : facts.cause};
    }
    const bool replacing = facts.kind == PathKind::PlainFile;
    // A file of more than one name (a hard link) is written over in place, so that every name keeps it.
    const bool inPlace = replacing && facts.links > 1;
    // The save writes where the file really is: through a link, beside the file it leads to.
    const fs::path& target = replacing ? facts.real : file;
    FoldersForSave folders;
    if (!replacing && !folders.Make(target.parent_path())) return {SaveFailure::CannotWrite};
    const SaveFailure failure = WriteBesideAndReplace(target, bytes, replacing, inPlace, nextToken);
    if (failure == SaveFailure::None) folders.Keep();
    return {failure};
  } catch (...) {
    return {SaveFailure::CannotWrite};
  }
}

void RemoveStaleTemporaryFiles(const fs::path& file) {
  try {
    const PathFacts facts = platform_files::Inspect(file);
    const fs::path& target = facts.kind == PathKind::PlainFile ? facts.real : file;
    const fs::path::string_type fileName = target.filename().native();
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const auto now = std::chrono::system_clock::now();
    int tried = 0;
    // The name first and the listing's facts next, both without opening anything; only the few that pass are
    // opened for the plain-file check, and no more than a bounded number at one start.
    platform_files::VisitFolder(
        folder,
        [&](const fs::path::string_type& name) { return IsTemporaryNameOf<fs::path::value_type>(name, fileName); },
        [&](const platform_files::ListedEntry& entry) {
          const auto sinceWritten = now - entry.written;
          if (!entry.maybePlain || (sinceWritten < kStaleTemporaryAge && sinceWritten > -kStaleTemporaryAge)) {
            return true;
          }
          platform_files::RemoveOurPlainFile(folder / entry.name, kStaleTemporaryAge);
          return ++tried < kMostRemovalsPerStart;
        });
  } catch (...) {
    // Left for the next start.
  }
}

}  // namespace galemetr
