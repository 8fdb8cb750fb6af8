// --record: the machine the program sees, written sample by sample in the scenario grammar.
#include "sampling/scenario_recorder.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

#include "sampling/gui_object_readings.h"
#include "sampling/scenario_file.h"

namespace galemetr {
namespace {

// One short item; every format used holds at most two numbers of 20 digits and 32 other characters.
void AppendFormatted(std::string& text, const char* format, unsigned long long a, unsigned long long b = 0) {
  char item[96];
  const int length = std::snprintf(item, sizeof item, format, a, b);
  if (length > 0) text.append(item, static_cast<std::size_t>(std::min<int>(length, sizeof item - 1)));
}

void AppendItem(std::string& step, std::string_view name, const char* format, unsigned long long a,
                unsigned long long b = 0) {
  if (!step.empty()) step += ' ';
  step += name;
  AppendFormatted(step, format, a, b);
}

// The registry's value as it holds it: a quota of 0 is a value (taken at the bottom of Windows' range), not none.
void AppendQuota(std::string& text, const char* key, std::optional<std::uint32_t> quota) {
  text += key;
  if (!quota) {
    text += " = absent\n";
  } else {
    AppendFormatted(text, " = %llu\n", *quota);
  }
}

// The image name as the grammar holds it: printable ASCII without '#'; anything else becomes '_'.
std::string ImageText(const std::array<char, kImageNameSize>& name, std::uint32_t id) {
  std::string image;
  for (char c : name) {
    if (c == '\0') break;
    image += (c > 0x20 && c < 0x7F && c != '#') || (c == ' ' && !image.empty()) ? c : '_';
  }
  while (!image.empty() && image.back() == ' ') image.pop_back();
  if (image.empty()) AppendFormatted(image, "Process %llu", id);
  return image;
}

}  // namespace

ScenarioRecorder::ScenarioRecorder(RecordingSink& sink) : sink_(sink) {
  piece_.reserve(64 * 1024);
  step_.reserve(16 * 1024);
}

bool ScenarioRecorder::Stop(std::string why) {
  if (stopped_.empty()) stopped_ = std::move(why);
  return false;
}

bool ScenarioRecorder::AfterSample(const ResourceState& state, SystemProbe& probe, std::int32_t startFreeMemoryKB) {
  if (!stopped_.empty()) return false;
  if (!probe.IsModernHost()) return Stop("only a machine of today is recorded, not a described Windows 3.x machine");
  piece_.clear();
  step_.clear();
  sections_.clear();
  // The time recorded, summed sample by sample: a clock that goes back (a described machine's own ticks) adds
  // nothing, rather than the wrap of the difference.
  const std::uint32_t tick = probe.ReadSampleTick();
  const std::uint32_t forward = started_ ? tick - lastTick_ : 0;
  if (forward < 0x80000000u) recordedMs_ += forward;
  lastTick_ = tick;
  if (recordedMs_ > kLongestRecordingMs) return Stop("the recording reached its limit of 7 days");
  if (steps_ + (started_ ? 1 : 2) > kMaxRecordedSteps) return Stop("the recording reached its limit of 7 days");
  WriteStep(state, probe);
  if (processesNamed_ > kMaxScenarioProcesses) {
    return Stop("the recording reached its limit of " + std::to_string(kMaxScenarioProcesses) + " processes");
  }
  if (!started_) WriteHead(state, probe, startFreeMemoryKB);
  piece_ += sections_;
  if (started_ && !sections_.empty()) piece_ += "[timeline]\n";
  if (!started_) piece_ += "[timeline]\n" + std::string(head_);
  piece_ += step_;
  piece_ += '\n';
  return Publish();
}

bool ScenarioRecorder::Publish() {
  if (bytes_ + piece_.size() > kMaxRecordingBytes) return Stop("the recording reached its limit of 256 MB");
  if (!sink_.Append(piece_)) return Stop("the recording file cannot be written");
  bytes_ += piece_.size();
  steps_ += started_ ? 1 : 2;
  started_ = true;
  return true;
}

// The machine, then (after the first sample's [process] sections) the start's step: the free memory the window
// read before the first sample, and the session's counts, which a first step gives or never gives.
void ScenarioRecorder::WriteHead(const ResourceState& state, SystemProbe& probe, std::int32_t startFreeMemoryKB) {
  const std::optional<HostMemoryTotals> memory = probe.ReadHostMemoryTotals();
  const GuiObjectReadings* counting = probe.GuiObjectCounting();
  const bool counted = counting && counting->Countable() && state.GdiMeasured != 0;
  piece_ += "[host]\nrecording = yes\n";
  piece_ += "# Written by GaleMetr --record, one step a sample; replay it with GALEMETR_PROBE naming this file.\n";
  AppendFormatted(piece_, "physical memory = %llu\n", memory ? memory->PhysicalBytes : 0);
  AppendFormatted(piece_, "commit limit = %llu\n", memory ? memory->CommitLimitBytes : 0);
  const GuiObjectQuotas quotas = counting ? counting->Quotas() : GuiObjectQuotas{};
  AppendQuota(piece_, "gdi quota", quotas.Gdi);
  AppendQuota(piece_, "user quota", quotas.User);
  piece_ += counted ? "gui objects = counted\n" : "gui objects = not counted\n";
  head_.clear();
  AppendFormatted(head_, "free=%lluK", static_cast<unsigned long long>(std::max(startFreeMemoryKB, 0)));
  if (sessionCounted_) AppendFormatted(head_, " gdi=%llu user=%llu", sessionGdi_, sessionUser_);
  head_ += '\n';
}

void ScenarioRecorder::WriteStep(const ResourceState& state, SystemProbe& probe) {
  if (!started_ || state.FreeMemoryKB != freeKB_) {
    AppendItem(step_, "free=", "%lluK", static_cast<unsigned long long>(std::max(state.FreeMemoryKB, 0)));
  }
  freeKB_ = state.FreeMemoryKB;
  const GuiObjectReadings* counting = probe.GuiObjectCounting();
  if (counting && counting->HasPass() && counting->Countable()) {
    const SessionGuiObjects& session = counting->LatestSession();
    if (!started_) sessionCounted_ = session.Status == GuiCountStatus::Counted;
    if (sessionCounted_ && session.Status == GuiCountStatus::Counted) {
      // The first sample's counts go into the start's step, so the first sample repeats them.
      if (started_ && session.Objects.Gdi != sessionGdi_) AppendItem(step_, "gdi=", "%llu", session.Objects.Gdi);
      if (started_ && session.Objects.User != sessionUser_) AppendItem(step_, "user=", "%llu", session.Objects.User);
      sessionGdi_ = session.Objects.Gdi;
      sessionUser_ = session.Objects.User;
    }
    AppendItem(step_, "tick=", "%llu", counting->LatestTick());
    AddProcesses(probe);
  }
  // A step is a line with at least one item.
  if (step_.empty()) AppendItem(step_, "free=", "%lluK", static_cast<unsigned long long>(std::max(freeKB_, 0)));
}

// Ends first, so that an id given up and taken again at one sample is free when the newcomer starts.
void ScenarioRecorder::AddProcesses(SystemProbe& probe) {
  const GuiObjectReadings& counting = *probe.GuiObjectCounting();
  const std::span<const ProcessGuiObjects> pass = counting.LatestProcesses();
  // running_ is kept in the order of ids (two running processes never share one), so each look-up is a search.
  auto find = [&](const ProcessGuiObjects& process) {
    const auto found = std::lower_bound(running_.begin(), running_.end(), process.ProcessId,
                                        [](const Recorded& recorded, std::uint32_t id) { return recorded.Id < id; });
    return found != running_.end() && found->Id == process.ProcessId && found->Started == process.Started
               ? found
               : running_.end();
  };
  for (Recorded& recorded : running_) recorded.Seen = false;
  for (const ProcessGuiObjects& process : pass) {
    if (!process.Counted) continue;
    if (const auto found = find(process); found != running_.end()) found->Seen = true;
  }
  for (const Recorded& recorded : running_) {
    if (recorded.Seen) continue;
    step_ += ' ';
    step_ += recorded.Label;
    step_ += "=end";
  }
  std::erase_if(running_, [](const Recorded& recorded) { return !recorded.Seen; });
  for (const ProcessGuiObjects& process : pass) {
    if (!process.Counted) continue;
    auto found = find(process);
    if (found == running_.end()) {
      // A process is recorded from the first sample that finds it holding a GUI object, as it is tracked.
      if (process.GdiObjects == 0 && process.UserObjects == 0) continue;
      Recorded recorded{process.ProcessId, process.Started, "p" + std::to_string(process.ProcessId), 0, 0, true};
      const std::uint32_t named = labelsOfId_[process.ProcessId]++;
      if (named > 0) recorded.Label += "_" + std::to_string(named);
      std::array<char, kImageNameSize> image{};
      counting.ReadImageName(process.ProcessId, std::span<char>(image.data(), image.size() - 1));
      sections_ += "[process]\nname = " + recorded.Label + "\nimage = " + ImageText(image, process.ProcessId);
      AppendFormatted(sections_, "\nid = %llu\n", process.ProcessId);
      ++processesNamed_;
      const auto place = std::lower_bound(running_.begin(), running_.end(), recorded.Id,
                                          [](const Recorded& other, std::uint32_t id) { return other.Id < id; });
      found = running_.insert(place, recorded);
    } else if (found->Gdi == process.GdiObjects && found->User == process.UserObjects) {
      continue;
    }
    found->Gdi = process.GdiObjects;
    found->User = process.UserObjects;
    step_ += ' ';
    step_ += found->Label;
    AppendFormatted(step_, "=%llu/%llu", process.GdiObjects, process.UserObjects);
  }
}

}  // namespace galemetr
