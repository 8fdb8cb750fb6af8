// The ten persisted settings, the notification-area setting beside them, and their load and save through the
// profile file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "settings/settings_file.h"

namespace galemetr {

// Each field is a signed 16-bit value; the four on/off fields count any non-zero value as on.
struct MonitorSettings {
  std::int16_t TestSeconds = 0;
  std::int16_t GlobalMemoryAlarm = 0;
  std::int16_t UserHeapAlarm = 0;
  std::int16_t GdiHeapAlarm = 0;
  std::int16_t MenuHeapAlarm = 0;
  std::int16_t StringHeapAlarm = 0;
  std::int16_t AlarmEnabled = 0;
  std::int16_t StartIconic = 0;
  std::int16_t FloatOnTop = 0;
  std::int16_t WaveLogo = 0;
  // `Tray Icon`: on the machine the program runs on, whether it keeps a notification-area icon. Read with the
  // ten but not one of them: written only when it is changed, so a file without it stays as it is.
  std::int16_t TrayIcon = 0;
};

// The program-wide instance.
extern MonitorSettings TheMonitorSettings;

// Fills every field from the file, each missing value taking its default, and writes nothing (a check's read);
// returns the text the fields were read from.
std::string ReadSettings(MonitorSettings& settings, const std::filesystem::path& file);
// Removes old new files of crashed saves beside the file (RemoveStaleTemporaryFiles), then reads and writes back
// as ReadSettingsAndWriteBack does; the result is that of the write.
SaveResult LoadSettings(MonitorSettings& settings, const std::filesystem::path& file,
                        std::string* textRead = nullptr);
// Fills every field from the file, each missing value taking its default, then writes the ten back; the result
// is that of the write. `textRead`, when given, receives the text the fields were read from, so that a key the
// program reads but never writes (Metrics Folder) comes from the same one reading of the file. The program's
// start runs the clean-up on a thread of its own, so that a folder of many names never holds up the window.
SaveResult ReadSettingsAndWriteBack(MonitorSettings& settings, const std::filesystem::path& file,
                                    std::string* textRead = nullptr);
// Writes the ten fields; a failed write leaves the file as it was, and the result says why it failed.
SaveResult SaveSettings(const MonitorSettings& settings, const std::filesystem::path& file);
// Writes `Tray Icon` alone, in the same way.
SaveResult SaveTrayIconSetting(const MonitorSettings& settings, const std::filesystem::path& file);

}  // namespace galemetr
