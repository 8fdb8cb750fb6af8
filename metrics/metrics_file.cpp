// The metrics file of one session in its folder: renewed whole in one step, never seen half written, removed at
// the end of the run.
#include "metrics/metrics_file.h"

#include <chrono>
#include <system_error>

#include "settings/settings_file_platform.h"

namespace galemetr {
namespace {

namespace fs = std::filesystem;
using platform_files::RemovalResult;
using platform_metrics::ReplaceResult;

std::string Utf8Path(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

fs::path NewFileOf(const fs::path& file) {
  fs::path name = file;
  name += ".new";
  return name;
}

// Anything at the name that the program's own rule does not remove: a link, a folder, a device, a second name.
bool HoldsSomethingElse(const fs::path& file) {
  const platform_files::PathKind kind = platform_files::Inspect(file).kind;
  return kind == platform_files::PathKind::NotPlain || kind == platform_files::PathKind::Unreachable;
}

}  // namespace

std::string MetricsFileName(std::uint32_t sessionId) { return "galemetr-" + std::to_string(sessionId) + ".prom"; }

MetricsFile::MetricsFile(const fs::path& folder, std::string_view fileName, MetricsMessages& messages)
    : file_(folder / fs::path(std::u8string(fileName.begin(), fileName.end()))),
      newFile_(NewFileOf(file_)),
      replacer_(file_, newFile_),
      messages_(messages) {}

MetricsFile::~MetricsFile() {
  failing_ = false;  // what is left at the end is news whatever was said before
  // Removed only by the rule that removes the settings' leftovers: never through a link, never a second name.
  using std::chrono::seconds;
  if (platform_files::RemoveOurPlainFile(newFile_, seconds(0)) == RemovalResult::NotOurs) {
    SayNotPlain(newFile_, "it is left as it is");
  }
  if (platform_files::RemoveOurPlainFile(file_, seconds(0)) == RemovalResult::NotOurs) {
    SayNotPlain(file_, "it is left as it is");
  }
}

bool MetricsFile::Publish(std::string_view text) {
  const Outcome outcome = TryPublish(text);
  if (outcome == Outcome::HeldOpen) SayHeldOpen();
  return outcome == Outcome::Published;
}

void MetricsFile::SayHeldOpen() {
  SayOnce("cannot write the metrics file " + Utf8Path(file_) + " (another program holds it open); trying again");
}

MetricsFile::Outcome MetricsFile::TryPublish(std::string_view text) {
  std::error_code error;
  ReplaceResult result = replacer_.Replace(text, error);
  if (result == ReplaceResult::NameTaken) {
    // Left by a run that was killed mid-write, or planted: removed only when it is a plain file of ours.
    const RemovalResult removed = platform_files::RemoveOurPlainFile(newFile_, std::chrono::seconds(0));
    if (removed == RemovalResult::NotOurs) {
      SayNotPlain(newFile_, "no metrics file is written until it is gone");
      return Outcome::Failed;
    }
    result = replacer_.Replace(text, error);
  }
  switch (result) {
    case ReplaceResult::Replaced: failing_ = false; return Outcome::Published;
    case ReplaceResult::HeldOpen: return Outcome::HeldOpen;
    case ReplaceResult::NameTaken:
      SayNotPlain(newFile_, "no metrics file is written until it is gone");
      return Outcome::Failed;
    case ReplaceResult::Failed: break;
  }
  if (HoldsSomethingElse(file_)) {
    SayNotPlain(file_, "no metrics file is written until it is gone");
  } else {
    SayOnce("cannot write the metrics file " + Utf8Path(file_) + " (" + error.message() +
            "); trying again at every sample");
  }
  return Outcome::Failed;
}

void MetricsFile::SayOnce(const std::string& line) {
  if (failing_) return;
  failing_ = true;
  messages_.Say(line);
}

void MetricsFile::SayNotPlain(const fs::path& name, std::string_view outcome) {
  SayOnce("the metrics folder holds " + Utf8Path(name.filename()) + ", which is not a plain file; " +
          std::string(outcome));
}

}  // namespace galemetr
