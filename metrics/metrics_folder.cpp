// The optional `Metrics Folder` setting: the folder the metrics file is written to, or none.
#include "metrics/metrics_folder.h"

#include <optional>

#include "settings/profile_text.h"
#include "settings/settings_file.h"
#include "settings/settings_file_encoding.h"

namespace galemetr {
namespace {

// Takes the folder setting from the profile text and yields either a folder or a one-line refusal,
// judging the path by its first three characters alone.
bool IsSeparator(char c) { return c == '\\' || c == '/'; }
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

bool IsFullWindowsPath(std::string_view path) {
  // The separator is required: "C:metrics" has 'm' there and would depend on the drive's current
  // folder.
  if (path.size() >= 3 && IsAsciiLetter(path[0]) && path[1] == ':' && IsSeparator(path[2])) return true;
  return path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1]) && !IsSeparator(path[2]);
}

MetricsFolderChoice ChooseMetricsFolder(std::string_view settingsText) {
  const std::optional<std::string_view> value = ReadProfileValue(settingsText, "GaleMetr", kMetricsFolderKey);
  MetricsFolderChoice choice;
  // Both strings stay empty here, which tells an unset folder apart from a refused one.
  if (!value || value->empty()) return choice;
  if (IsFullWindowsPath(*value)) {
    choice.Folder = *value;
  } else {
    choice.Refusal = "Metrics Folder \"" + std::string(*value) +
                     "\" is not a full path (such as C:\\metrics); no metrics file is written.";
  }
  return choice;
}

MetricsFolderChoice TheMetricsFolderChoice;

}  // namespace galemetr
