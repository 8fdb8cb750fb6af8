// The settings record, its ten keys with their defaults, and their load and save through the profile file.
#include "settings/monitor_settings.h"

#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "settings/profile_text.h"
#include "settings/settings_file.h"
#include "settings/settings_file_encoding.h"

namespace galemetr {

MonitorSettings TheMonitorSettings;

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSectionName = "GaleMetr";

struct SettingKey {
  std::string_view key;
  std::uint16_t defaultValue;
  std::int16_t MonitorSettings::*field;
};

// The one key table, in the order the keys are read and written.
constexpr std::array<SettingKey, 10> kSettingKeys{{
    {"Alarm Enabled", 1, &MonitorSettings::AlarmEnabled},
    {"Start Iconic", 1, &MonitorSettings::StartIconic},
    {"Float on Top", 1, &MonitorSettings::FloatOnTop},
    {"Wave Logo", 1, &MonitorSettings::WaveLogo},
    {"Test Seconds", 2, &MonitorSettings::TestSeconds},
    {"Global Memory Alarm", 300, &MonitorSettings::GlobalMemoryAlarm},
    {"User Heap Alarm %", 80, &MonitorSettings::UserHeapAlarm},
    {"GDI Heap Alarm %", 80, &MonitorSettings::GdiHeapAlarm},
    {"Menu Heap Alarm %", 80, &MonitorSettings::MenuHeapAlarm},
    {"String Heap Alarm %", 80, &MonitorSettings::StringHeapAlarm},
}};

// Read with the ten, written only when it is changed.
constexpr SettingKey kTrayIconKey{"Tray Icon", 1, &MonitorSettings::TrayIcon};

// The field's decimal text, with a leading minus sign for a negative value.
std::string DecimalText(std::int16_t value) {
  char digits[8];
  const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, value);
  return std::string(digits, result.ptr);
}

void ReadKey(const std::string& text, const SettingKey& entry, MonitorSettings& settings) {
  const std::uint16_t value = ReadProfileInt(text, kSectionName, entry.key, entry.defaultValue);
  settings.*entry.field = static_cast<std::int16_t>(value);  // 40000 is kept as -25536
}

template <class Keys>
SaveResult SaveKeys(const MonitorSettings& settings, const fs::path& file, const Keys& keys) {
  try {
    const std::optional<std::string> bytes = ReadWholeFile(file);
    // A file that is there but cannot be read (or is over the size limit) must not be replaced by one holding
    // only our keys.
    if (!bytes) {
      if (const SaveResult unread = WhyNotRead(file); !unread) return unread;
    }
    SettingsText decoded = DecodeSettingsFile(bytes.value_or(std::string()));
    for (const SettingKey& entry : keys) {
      WriteProfileString(decoded.text, kSectionName, entry.key, DecimalText(settings.*entry.field));
    }
    return WriteFileAtomically(file, EncodeSettingsFile(decoded));
  } catch (...) {
    // The values in memory stay in force.
    return {SaveFailure::CannotWrite};
  }
}

}  // namespace

std::string ReadSettings(MonitorSettings& settings, const fs::path& file) {
  std::string text = DecodeSettingsFile(ReadWholeFile(file).value_or(std::string())).text;
  for (const SettingKey& entry : kSettingKeys) ReadKey(text, entry, settings);
  ReadKey(text, kTrayIconKey, settings);
  return text;
}

SaveResult LoadSettings(MonitorSettings& settings, const fs::path& file, std::string* textRead) {
  RemoveStaleTemporaryFiles(file);
  return ReadSettingsAndWriteBack(settings, file, textRead);
}

SaveResult ReadSettingsAndWriteBack(MonitorSettings& settings, const fs::path& file, std::string* textRead) {
  std::string text = ReadSettings(settings, file);
  if (textRead) *textRead = std::move(text);
  return SaveSettings(settings, file);
}

SaveResult SaveSettings(const MonitorSettings& settings, const fs::path& file) {
  return SaveKeys(settings, file, kSettingKeys);
}

SaveResult SaveTrayIconSetting(const MonitorSettings& settings, const fs::path& file) {
  const SettingKey keys[] = {kTrayIconKey};
  return SaveKeys(settings, file, keys);
}

}  // namespace galemetr
