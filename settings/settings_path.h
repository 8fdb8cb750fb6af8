// Where the settings file lives: named by GALEMETR_INI, else in the user's configuration folder.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace galemetr {

// The value of an environment variable as a path; empty when it is not set.
using EnvironmentLookup = std::function<std::filesystem::path(std::string_view name)>;

// Which system's folder convention the default place follows.
enum class FolderConvention { Windows, Posix };

// GALEMETR_INI when set and not empty; else %APPDATA%\GaleMetr\GUSTVANE.INI on Windows, and
// $XDG_CONFIG_HOME/GaleMetr/GUSTVANE.INI or $HOME/.config/GaleMetr/GUSTVANE.INI elsewhere. With none of
// those variables set, the bare file name (the current folder).
std::filesystem::path SettingsFilePath(FolderConvention convention, const EnvironmentLookup& lookup);

// The same with this process's environment and this system's convention.
std::filesystem::path SettingsFilePath();

}  // namespace galemetr
