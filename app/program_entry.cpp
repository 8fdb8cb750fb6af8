// The program's run from entry to exit status.
#include "app/program_entry.h"

#include "settings/monitor_settings.h"
#include "settings/settings_path.h"

namespace galemetr {

int RunGaleMetr() {
  LoadSettings(TheMonitorSettings, SettingsFilePath());
  return 0;
}

}  // namespace galemetr
