// The ten persisted settings and their load and save through the profile file.
#pragma once

#include <cstdint>
#include <filesystem>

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
};

// The program-wide instance.
extern MonitorSettings TheMonitorSettings;

// Fills every field from the file, each missing value taking its default, then writes all ten back; the result
// is that of the write.
SaveResult LoadSettings(MonitorSettings& settings, const std::filesystem::path& file);
// Writes all ten fields; a failed write leaves the file as it was, and the result says why it failed.
SaveResult SaveSettings(const MonitorSettings& settings, const std::filesystem::path& file);

}  // namespace galemetr
