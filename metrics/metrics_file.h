// The metrics file of one session in its folder: renewed whole in one step, never seen half written, removed at
// the end of the run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "metrics/metrics_file_platform.h"

namespace galemetr {

// The file's name for a session: "galemetr-<session id>.prom", so that the sessions of a terminal server (one
// user's or many users') each write their own file in one shared folder. The new text is written first under
// the same name with ".new" added: a collector reads only names ending in .prom.
std::string MetricsFileName(std::uint32_t sessionId);

// Where the file's failures are said: one line each, for standard error.
class MetricsMessages {
 public:
  virtual ~MetricsMessages() = default;
  virtual void Say(std::string_view line) = 0;
};

class MetricsFile {
 public:
  MetricsFile(const std::filesystem::path& folder, std::string_view fileName, MetricsMessages& messages);
  // Removes the file and any new file of ours: figures that are no longer renewed must not stay. Only a plain
  // file of one link at either name is removed; anything else there is left and said.
  ~MetricsFile();
  MetricsFile(const MetricsFile&) = delete;
  MetricsFile& operator=(const MetricsFile&) = delete;

  enum class Outcome { Published, HeldOpen, Failed };

  // Puts `text` in place as the whole file, in one try that never waits. HeldOpen: a reader holds the file open
  // without delete sharing (Win32), the old file stays whole and nothing is said (a caller tries again soon,
  // and says so with SayHeldOpen if that never lands). A leftover of ours at the new file's name is removed
  // first; anything else there stops the file until it is gone. The first failure is said, later ones are not
  // until a write has succeeded again. Allocates nothing unless it fails.
  Outcome TryPublish(std::string_view text);

  // TryPublish, a file held open being said like any other failure; true when published.
  bool Publish(std::string_view text);

  // Says, once until a write succeeds, that readers kept the file from being replaced.
  void SayHeldOpen();

  const std::filesystem::path& Path() const { return file_; }

 private:
  void SayOnce(const std::string& line);
  void SayNotPlain(const std::filesystem::path& name, std::string_view outcome);

  std::filesystem::path file_;
  std::filesystem::path newFile_;
  platform_metrics::FileReplacer replacer_;
  MetricsMessages& messages_;
  bool failing_ = false;
};

}  // namespace galemetr
