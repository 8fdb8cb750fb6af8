// Where the settings file is looked for: GALEMETR_INI first, then the user's configuration folder.
#include "settings/settings_path.h"

#include <stdlib.h>

#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace galemetr {
namespace {

namespace fs = std::filesystem;

// One row of the table: `environment` holds just the variables that are set, so a name missing
// from the map stands for an unset variable. `name` is there for the failure trace.
struct PathCase {
  const char* name;
  FolderConvention convention;
  std::map<std::string, std::string> environment;
  fs::path expected;
};

TEST(SettingsFilePath, FollowsTheEnvironment) {
  const PathCase cases[] = {
      {"GALEMETR_INI wins on Windows", FolderConvention::Windows,
       {{"GALEMETR_INI", "D:/my.ini"}, {"APPDATA", "C:/Users/u/AppData/Roaming"}}, "D:/my.ini"},
      {"GALEMETR_INI wins elsewhere", FolderConvention::Posix,
       {{"GALEMETR_INI", "/tmp/my.ini"}, {"XDG_CONFIG_HOME", "/x"}, {"HOME", "/home/u"}}, "/tmp/my.ini"},
      {"empty GALEMETR_INI counts as unset", FolderConvention::Windows,
       {{"GALEMETR_INI", ""}, {"APPDATA", "C:/Users/u/AppData/Roaming"}},
       fs::path("C:/Users/u/AppData/Roaming") / "GaleMetr" / "GUSTVANE.INI"},
      {"Windows ignores the POSIX variables", FolderConvention::Windows, {{"HOME", "/home/u"}}, "GUSTVANE.INI"},
      {"XDG_CONFIG_HOME before HOME", FolderConvention::Posix, {{"XDG_CONFIG_HOME", "/x"}, {"HOME", "/home/u"}},
       "/x/GaleMetr/GUSTVANE.INI"},
      {"empty XDG_CONFIG_HOME falls back to HOME", FolderConvention::Posix,
       {{"XDG_CONFIG_HOME", ""}, {"HOME", "/home/u"}}, "/home/u/.config/GaleMetr/GUSTVANE.INI"},
      {"POSIX ignores APPDATA", FolderConvention::Posix, {{"APPDATA", "C:/x"}}, "GUSTVANE.INI"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Stands in for the real environment, so both conventions can be tested on any one system. An
    // unset variable and one set to "" both come back as an empty path, so SettingsFilePath gets
    // the same answer for either.
    const auto lookup = [&c](std::string_view name) {
      // The map has no transparent comparator, so the string_view must become a std::string before
      // the search.
      const auto found = c.environment.find(std::string(name));
      return found == c.environment.end() ? fs::path() : fs::path(found->second);
    };
    EXPECT_EQ(SettingsFilePath(c.convention, lookup), c.expected);
  }
}

// Sets an environment variable for one test and puts the old value back afterwards.
class ScopedVariable {
 public:
  // Keeps the pointer and does not copy the name, so the name must outlive the object, as a
  // literal does.
  ScopedVariable(const char* name, const char* value) : name_(name) {
    // The old value is copied before setenv, which may invalidate the pointer getenv returned.
    if (const char* old = getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedVariable() {
    // A variable that was set to "" comes back as "", while one that was unset is removed again.
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(SettingsFilePath, ReadsThisProcesssEnvironment) {
  ScopedVariable xdg("XDG_CONFIG_HOME", "/cfg");
  {
    ScopedVariable named("GALEMETR_INI", "/somewhere/else.ini");
    EXPECT_EQ(SettingsFilePath(), fs::path("/somewhere/else.ini"));
  }
  // Set to "" and not left alone, so a value from the caller's own environment cannot decide the
  // result.
  ScopedVariable emptyName("GALEMETR_INI", "");
  EXPECT_EQ(SettingsFilePath(), fs::path("/cfg/GaleMetr/GUSTVANE.INI"));
}

}  // namespace
}  // namespace galemetr
