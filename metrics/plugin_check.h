// The one line a monitoring agent reads: the monitoring-plugins convention of a status, a text and, after a
// bar, performance data for every measured figure (Nagios, Icinga, NSClient++, Checkmk's local checks).
#pragma once

#include <string>
#include <string_view>

#include "sampling/resource_state.h"
#include "sampling/system_probe.h"
#include "settings/monitor_settings.h"

namespace galemetr {

// The exit status an agent reads.
enum class PluginStatus { Ok = 0, Warning = 1, Critical = 2, Unknown = 3 };

struct PluginCheck {
  PluginStatus Status = PluginStatus::Unknown;
  // "GALEMETR CRITICAL - leaky.exe will reach its GDI quota in about 12 min | memory_free=21209MB;300:;150:;0;32768
  // ...", without a line end. ASCII where the figures are; image names in UTF-8.
  std::string Line;
};

// The status of the latest sample: CRITICAL while a process or the session will reach its GDI or USER limit
// within kFullSoonSeconds, or free memory is below half the memory alarm; WARNING while another alarm of the
// settings stands; OK otherwise; UNKNOWN before any sample. The text names what is critical (or warned of),
// else every measured row.
PluginCheck CheckLatestSample(const ResourceState& state, const MonitorSettings& settings, SystemProbe& probe);

// "GALEMETR UNKNOWN - <why>": nothing could be measured, or the arguments were wrong.
PluginCheck UnknownCheck(std::string_view why);

const char* PluginStatusName(PluginStatus status);

}  // namespace galemetr
