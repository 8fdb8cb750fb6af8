// Fuzzes the settings load and save through a real file: whatever the file holds, only the ten keys' lines may
// change, for values 0 to 32767 a second load and save changes nothing, and a file over the size limit is left
// byte for byte as it was.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "settings/monitor_settings.h"
#include "settings/settings_file.h"
#include "settings/settings_file_encoding.h"

namespace {

namespace fs = std::filesystem;
using galemetr::MonitorSettings;

constexpr std::array<std::string_view, 10> kTenKeys = {
    "Alarm Enabled",    "Start Iconic",      "Float on Top",      "Wave Logo",         "Test Seconds",
    "Global Memory Alarm", "User Heap Alarm %", "GDI Heap Alarm %", "Menu Heap Alarm %", "String Heap Alarm %"};

// The text's lines, each with its line end (CR LF, LF or CR alone); the last one may lack it.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = std::min(text.find_first_of("\r\n"), text.size() - 1) + 1;
    if (text[end - 1] == '\r' && end < text.size() && text[end] == '\n') ++end;
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end);
  }
  return lines;
}

// A line without its line end.
std::string_view ContentOf(std::string_view line) { return line.substr(0, line.find_first_of("\r\n")); }

std::string_view TrimBlanks(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// A line whose text before its first '=' names one of the ten keys, in any case: a line a save may rewrite.
bool IsTenKeysLine(std::string_view content) {
  const std::size_t equals = content.find('=');
  if (equals == std::string_view::npos) return false;
  const std::string_view key = TrimBlanks(content.substr(0, equals));
  for (const std::string_view tenKey : kTenKeys) {
    if (key.size() == tenKey.size() &&
        std::equal(key.begin(), key.end(), tenKey.begin(), [](char a, char b) { return LowerAscii(a) == LowerAscii(b); })) {
      return true;
    }
  }
  return false;
}

// Every line of `before` but the ten keys' lines is in `after`, in order and unchanged; only a last line without
// a line end may have gained one.
bool KeepsEveryOtherLine(std::string_view before, std::string_view after) {
  const std::vector<std::string_view> kept = SplitLines(after);
  const auto same = [](std::string_view original, std::string_view now) {
    if (now == original) return true;
    const std::string_view gained = now.starts_with(original) ? now.substr(original.size()) : std::string_view();
    return ContentOf(original) == original && (gained == "\n" || gained == "\r\n" || gained == "\r");
  };
  std::size_t next = 0;
  for (const std::string_view line : SplitLines(before)) {
    if (IsTenKeysLine(ContentOf(line))) continue;
    while (next < kept.size() && !same(line, kept[next])) ++next;
    if (next == kept.size()) return false;
    ++next;
  }
  return true;
}

// A folder of this process's own, removed when the run ends normally.
const fs::path& SettingsFolder() {
  static const fs::path folder = fs::temp_directory_path() / ("galemetr-fuzz-" + std::to_string(getpid()));
  return folder;
}

const fs::path& SettingsFile() {
  static const fs::path file = [] {
    fs::create_directories(SettingsFolder());
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(SettingsFolder(), ignored);
    });
    return SettingsFolder() / "GUSTVANE.INI";
  }();
  return file;
}

void WriteBytes(const fs::path& file, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// The file's bytes as they are on disk, read past the product's own limit.
std::string BytesOnDisk(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool AllFromZeroUp(const MonitorSettings& settings) {
  for (const std::int16_t value : {settings.TestSeconds, settings.GlobalMemoryAlarm, settings.UserHeapAlarm,
                                   settings.GdiHeapAlarm, settings.MenuHeapAlarm, settings.StringHeapAlarm,
                                   settings.AlarmEnabled, settings.StartIconic, settings.FloatOnTop,
                                   settings.WaveLogo}) {
    if (value < 0) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path& file = SettingsFile();
  WriteBytes(file, data, size);
  const std::string before(reinterpret_cast<const char*>(data), size);

  MonitorSettings first;
  const galemetr::SaveResult loaded = galemetr::LoadSettings(first, file);
  // A file over the limit is never replaced; one whose save would go over it is left as it was too.
  using galemetr::SaveFailure;
  const SaveFailure expected = size > galemetr::kMaxSettingsFileBytes ? SaveFailure::Unreadable : SaveFailure::TooLarge;
  if (!loaded || size > galemetr::kMaxSettingsFileBytes) {
    FUZZ_CHECK(loaded.failure == expected && BytesOnDisk(file) == before, "a file not saved is left as it was");
    return 0;
  }
  const std::string saved = galemetr::ReadWholeFile(file).value_or(std::string());
  // Lines are those of the text the file holds: in a UTF-16 file, of its characters, not of its bytes.
  const galemetr::SettingsText was = galemetr::DecodeSettingsFile(before);
  const galemetr::SettingsText is = galemetr::DecodeSettingsFile(saved);
  FUZZ_CHECK(is.encoding == was.encoding && is.oddLastByte == was.oddLastByte, "the file keeps its encoding");
  FUZZ_CHECK(KeepsEveryOtherLine(was.text, is.text), "every line but the ten keys' lines is kept as it was");

  // A value of 32768 or more was read as a negative number and is written as one, which reads back as 0.
  if (!AllFromZeroUp(first)) return 0;
  MonitorSettings second;
  galemetr::LoadSettings(second, file);
  FUZZ_CHECK(std::memcmp(&first, &second, sizeof first) == 0, "a second load gives the same values");
  FUZZ_CHECK(galemetr::ReadWholeFile(file).value_or(std::string()) == saved, "a second save changes nothing");
  return 0;
}
