// GDI and USER readings over a GuiObjectSource, one pass over the processes serving both kinds.
#include "sampling/gui_object_readings.h"

#include <algorithm>

namespace galemetr {

// Hands out GDI and USER readings from a shared pass, taking a new one only when the kind asked
// for has no unread reading left. After a pass for GDI, a read of USER uses the same counts, and
// the next read of GDI takes another pass. TakePass counts the session and the processes, records
// them in the history, picks the tighter limit of each kind and has NameAndForecast complete its
// report. Once the source says that counting is not implemented, Read returns nothing without
// asking again.
std::optional<HeapSpaces> GuiObjectReadings::Read(GuiObjectKind kind) {
  if (!countable_) return std::nullopt;
  const int index = Index(kind);
  if (!unread_[index]) TakePass();
  unread_[index] = false;
  if (!readings_[index]) return std::nullopt;
  return readings_[index]->Spaces;
}

// Takes no pass itself; the pointer leads into readings_, which the next pass overwrites.
const GuiLimitReport* GuiObjectReadings::LatestReport(GuiObjectKind kind) const {
  const std::optional<GuiLimitReading>& reading = readings_[Index(kind)];
  return reading ? &reading->Report : nullptr;
}

void GuiObjectReadings::TakePass() {
  SessionGuiObjects session;
  if (askSession_) {
    session = source_.CountSession();
    // Any answer but Counted ends the asking, and later passes use the processes' sum instead.
    askSession_ = session.Status == GuiCountStatus::Counted;
  }
  const ProcessPass pass =
      session.Status == GuiCountStatus::NotImplemented ? ProcessPass{{}, session.Status} : source_.CountProcesses();
  if (pass.Status == GuiCountStatus::NotImplemented) {
    countable_ = false;
    passTaken_ = true;
    latestProcesses_ = {};
    readings_ = {};
    history_.Clear();
    return;
  }
  // Kept once read, so later passes do not ask the source again.
  if (!quotas_) quotas_ = source_.ReadQuotas();
  std::array<std::optional<std::uint32_t>, kKinds> sessionObjects;
  for (const GuiObjectKind kind : {GuiObjectKind::Gdi, GuiObjectKind::User}) {
    sessionObjects[Index(kind)] = SessionOrSummedObjects(kind, SessionObjects(kind, session), pass.Processes);
  }
  passTaken_ = true;
  latestSession_ = session;
  latestProcesses_ = pass.Processes;
  latestTick_ = clock_.ReadSampleTick();
  // Has to precede the loop below, which takes names and forecasts from the history as this sample
  // leaves it.
  history_.Record(latestTick_, sessionObjects, pass.Processes, *quotas_, source_);
  // GDI goes first because NameAndForecast may copy its name into the USER report.
  for (const GuiObjectKind kind : {GuiObjectKind::Gdi, GuiObjectKind::User}) {
    readings_[Index(kind)] = TighterGuiLimit(kind, sessionObjects[Index(kind)], pass.Processes, quotas_->Of(kind));
    NameAndForecast(kind);
  }
  unread_ = {true, true};
}

std::optional<std::uint32_t> GuiObjectReadings::SessionObjects(GuiObjectKind kind,
                                                               const SessionGuiObjects& session) const {
  if (session.Status != GuiCountStatus::Counted) return std::nullopt;
  return kind == GuiObjectKind::Gdi ? session.Objects.Gdi : session.Objects.User;
}

// The limit's name and forecast come from the history; only a process it does not track (its table full) is
// named by the source, and a process that is the limit of both kinds is named once.
void GuiObjectReadings::NameAndForecast(GuiObjectKind kind) {
  std::optional<GuiLimitReading>& reading = readings_[Index(kind)];
  if (!reading) return;
  GuiLimitReport& report = reading->Report;
  if (report.IsSession) {
    // Assigns only the outlook part, leaving the report's owner, id and name as they were.
    if (const GuiObjectOutlook* session = history_.Session(kind)) static_cast<GuiObjectOutlook&>(report) = *session;
    return;
  }
  if (const TrackedProcess* tracked = history_.Find(report.ProcessId)) {
    report.ImageName = tracked->ImageName;
    static_cast<GuiObjectOutlook&>(report) = tracked->Of(kind);
    return;
  }
  const std::optional<GuiLimitReading>& gdi = readings_[Index(GuiObjectKind::Gdi)];
  if (kind == GuiObjectKind::User && gdi && !gdi->Report.IsSession && gdi->Report.ProcessId == report.ProcessId) {
    // The count and limit from TighterGuiLimit stand; an untracked process has no forecast to add.
    report.ImageName = gdi->Report.ImageName;
    return;
  }
  report.ImageName.fill('\0');
  // The last byte is kept out of the span, so the name stays ended with 0 even if all 63 others
  // are filled.
  source_.ReadImageName(report.ProcessId, std::span<char>(report.ImageName.data(), report.ImageName.size() - 1));
}

}  // namespace galemetr
