// The settings file's place, from the environment.
#include "settings/settings_path.h"

#include <cstdlib>
#include <string>

namespace galemetr {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFileName = "GUSTVANE.INI";
constexpr std::string_view kFolderName = "GaleMetr";

fs::path ProcessEnvironment(std::string_view name) {
#ifdef _WIN32
  // The wide variant, so that a user folder with any characters comes through intact.
  const std::wstring wideName(name.begin(), name.end());
  const wchar_t* value = _wgetenv(wideName.c_str());
#else
  const std::string narrowName(name);
  const char* value = std::getenv(narrowName.c_str());
#endif
  return value ? fs::path(value) : fs::path();
}

#ifdef _WIN32
constexpr FolderConvention kThisSystem = FolderConvention::Windows;
#else
constexpr FolderConvention kThisSystem = FolderConvention::Posix;
#endif

// The user's configuration folder, or an empty path when the environment names none.
fs::path ConfigurationFolder(FolderConvention convention, const EnvironmentLookup& lookup) {
  if (convention == FolderConvention::Windows) return lookup("APPDATA");
  if (fs::path xdg = lookup("XDG_CONFIG_HOME"); !xdg.empty()) return xdg;
  if (fs::path home = lookup("HOME"); !home.empty()) return home / ".config";
  return {};
}

}  // namespace

fs::path SettingsFilePath(FolderConvention convention, const EnvironmentLookup& lookup) {
  if (fs::path named = lookup("GALEMETR_INI"); !named.empty()) return named;
  const fs::path folder = ConfigurationFolder(convention, lookup);
  if (folder.empty()) return fs::path(kFileName);
  return folder / kFolderName / kFileName;
}

fs::path SettingsFilePath() { return SettingsFilePath(kThisSystem, ProcessEnvironment); }

}  // namespace galemetr
