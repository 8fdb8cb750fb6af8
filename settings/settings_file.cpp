// The settings file's bounded read and its save: a new file of a unique name beside it, then one-step replace.
#include "settings/settings_file.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <system_error>
#include <vector>

#include "settings/settings_file_platform.h"

namespace galemetr {
namespace {

namespace fs = std::filesystem;
using platform_files::NewFileResult;

// Names taken by someone else (a stale file of a process with our id, something planted) are skipped; a few
// tries are plenty, and a bound keeps a folder full of them from holding up a save.
constexpr int kNameAttempts = 16;

std::atomic<std::uint32_t> saveCounter{0};

template <typename Char>
Char LowerAscii(Char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<Char>(c - 'A' + 'a') : c;
}

template <typename Char>
bool StartsWithIgnoringCase(std::basic_string_view<Char> text, std::basic_string_view<Char> start) {
  return text.size() >= start.size() &&
         std::equal(start.begin(), start.end(), text.begin(),
                    [](Char a, Char b) { return LowerAscii(a) == LowerAscii(b); });
}

template <typename Char>
std::size_t SkipDigits(std::basic_string_view<Char> text, std::size_t at) {
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  return at;
}

// "<file name>.<digits>-<digits>.tmp", the file name's letters in any case (the same file may be named in
// another case on Windows).
template <typename Char>
bool IsTemporaryNameOf(std::basic_string_view<Char> name, std::basic_string_view<Char> fileName) {
  if (!StartsWithIgnoringCase(name, fileName)) return false;
  std::size_t at = fileName.size();
  if (at >= name.size() || name[at] != '.') return false;
  const std::size_t processEnd = SkipDigits(name, ++at);
  if (processEnd == at || processEnd >= name.size() || name[processEnd] != '-') return false;
  at = processEnd + 1;
  const std::size_t counterEnd = SkipDigits(name, at);
  const Char suffix[] = {'.', 't', 'm', 'p'};
  return counterEnd > at && name.size() - counterEnd == 4 &&
         std::equal(suffix, suffix + 4, name.begin() + static_cast<std::ptrdiff_t>(counterEnd));
}

bool IsReadOnly(const fs::file_status& status) {
  return (status.permissions() & fs::perms::owner_write) == fs::perms::none;
}

bool IsStale(const fs::path& file) {
  std::error_code error;
  const fs::file_time_type written = fs::last_write_time(file, error);
  if (error) return false;
  const auto age = fs::file_time_type::clock::now() - written;
  // A time in the future by as much is just as surely no save in progress (a clock was set back).
  return age >= kStaleTemporaryAge || age <= -kStaleTemporaryAge;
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

// Writes the new file under the first free name and moves it into place.
bool WriteBesideAndReplace(const fs::path& target, std::string_view bytes, std::uint32_t process) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const fs::path temporary = TemporaryFilePath(target, process, saveCounter.fetch_add(1));
    const NewFileResult result = platform_files::WriteNewFile(temporary, bytes, target);
    if (result == NewFileResult::NameTaken) continue;
    if (result == NewFileResult::Failed) return false;
    if (platform_files::MoveIntoPlace(temporary, target)) return true;
    std::error_code error;
    fs::remove(temporary, error);
    return false;
  }
  return false;
}

}  // namespace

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

fs::path TemporaryFilePath(const fs::path& file, std::uint32_t processId, std::uint32_t counter) {
  fs::path temporary = file;
  temporary += "." + std::to_string(processId) + "-" + std::to_string(counter) + ".tmp";
  return temporary;
}

bool WriteFileAtomically(const fs::path& file, std::string_view bytes) {
  try {
    if (bytes.size() > kMaxSettingsFileBytes) return false;
    const std::optional<fs::path> target = platform_files::SaveTarget(file);
    if (!target) return false;
    std::error_code error;
    const fs::file_status old = fs::status(*target, error);
    if (error && old.type() != fs::file_type::not_found) return false;
    if (fs::exists(old) && (!fs::is_regular_file(old) || IsReadOnly(old))) return false;
    const std::uint32_t process = platform_files::ThisProcessId();
    // The longest name this process can give its new file: no folder is made for a file that cannot be made.
    if (!platform_files::PathFits(TemporaryFilePath(*target, process, UINT32_MAX))) return false;
    FoldersForSave folders;
    if (!folders.Make(target->parent_path())) return false;
    if (!WriteBesideAndReplace(*target, bytes, process)) return false;
    folders.Keep();
    return true;
  } catch (...) {
    return false;
  }
}

void RemoveStaleTemporaryFiles(const fs::path& file) {
  try {
    const fs::path target = platform_files::SaveTarget(file).value_or(file);
    const fs::path::string_type fileName = target.filename().native();
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
      const fs::path& candidate = entry->path();
      const fs::path::string_type name = candidate.filename().native();
      if (!IsTemporaryNameOf<fs::path::value_type>(name, fileName)) continue;
      if (!platform_files::IsPlainFile(candidate) || !IsStale(candidate)) continue;
      std::error_code ignored;
      fs::remove(candidate, ignored);
    }
  } catch (...) {
    // Left for the next start.
  }
}

}  // namespace galemetr
