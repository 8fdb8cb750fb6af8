// The optional `Metrics Folder` setting: the folder the metrics file is written to, or none.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace galemetr {

// The key in [GaleMetr]. It is not one of the ten: the program reads it and never writes it.
inline constexpr std::string_view kMetricsFolderKey = "Metrics Folder";

// What the settings text says about the metrics file.
struct MetricsFolderChoice {
  // The folder as the file names it (UTF-8); empty when the key is absent or blank, or the value is refused.
  std::string Folder;
  // Why the value is refused, as one line for standard error; empty when it is not.
  std::string Refusal;
};

// From the settings file's text. Only a full path is taken ("C:\metrics", "\\server\share\metrics"): a
// relative one would depend on the folder the program was started in.
MetricsFolderChoice ChooseMetricsFolder(std::string_view settingsText);

// The running program's choice, made from the settings as they were read at start.
extern MetricsFolderChoice TheMetricsFolderChoice;

// A Windows path from a drive's root ("C:\", "C:/") or a UNC or device path ("\\server\share", "\\?\C:\").
bool IsFullWindowsPath(std::string_view path);

}  // namespace galemetr
