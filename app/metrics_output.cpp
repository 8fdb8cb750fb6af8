// The metrics file of the running program: named by the settings at start, renewed after every sample, removed
// at the end of the run.
#include "app/metrics_output.h"

#include <windows.h>

#include <string>

#include "framework/standard_error.h"
#include "framework/text_encoding.h"
#include "metrics/gui_object_figures.h"
#include "metrics/metrics_folder.h"

namespace galemetr {
namespace {

constexpr std::string_view kVersion = GALEMETR_VERSION;

void SayOnStandardError(std::string_view line) {
  WriteStandardErrorLine(L"galemetr: " + WideFromUtf8(line));
}

}  // namespace

std::string_view ProgramVersion() { return kVersion; }

double SecondsSince1970() {
  constexpr std::uint64_t kHundredNanosecondsFrom1601To1970 = 116444736000000000ull;
  constexpr std::uint64_t kHundredNanosecondsPerMillisecond = 10000;
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const std::uint64_t since1601 = (std::uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime;
  const std::uint64_t milliseconds = (since1601 - kHundredNanosecondsFrom1601To1970) / kHundredNanosecondsPerMillisecond;
  return static_cast<double>(milliseconds) / 1000.0;
}

namespace {

// The terminal server's session of this process (each of a user's sessions has its own).
std::uint32_t ThisSession() {
  DWORD session = 0;
  ProcessIdToSessionId(GetCurrentProcessId(), &session);
  return session;
}

}  // namespace

MetricsOutput::MetricsOutput(const std::filesystem::path& folder, std::uint32_t sessionId)
    : file_(folder, MetricsFileName(sessionId), *this) {
  text_.ShareLabel("session", std::to_string(sessionId));
}

void MetricsOutput::AfterSample(const ResourceState& state, const MonitorSettings& settings, SystemProbe& probe) {
  const MetricsFigures figures{state, settings, kVersion, SecondsSince1970(), GuiObjectFiguresOf(state, probe)};
  WriteMetrics(figures, text_);
  // A text cut short is never published; the capacity holds the fullest state with room to spare.
  if (text_.Fits()) writer_.Hand(text_.Text());
}

void MetricsOutput::Say(std::string_view line) { SayOnStandardError(line); }

void StartMetricsOutput(const MetricsFolderChoice& choice, std::optional<MetricsOutput>& output) {
  if (!choice.Refusal.empty()) SayOnStandardError(choice.Refusal);
  if (!choice.Folder.empty()) output.emplace(std::filesystem::path(WideFromUtf8(choice.Folder)), ThisSession());
}

}  // namespace galemetr
