// GDI and USER readings over a GuiObjectSource, one pass over the processes serving both kinds.
#include "sampling/gui_object_readings.h"

#include <algorithm>

namespace galemetr {

std::optional<HeapSpaces> GuiObjectReadings::Read(GuiObjectKind kind) {
  if (!countable_) return std::nullopt;
  const int index = Index(kind);
  if (!unread_[index]) TakePass();
  unread_[index] = false;
  if (!readings_[index]) return std::nullopt;
  return readings_[index]->Spaces;
}

const GuiLimitReport* GuiObjectReadings::LatestReport(GuiObjectKind kind) const {
  const std::optional<GuiLimitReading>& reading = readings_[Index(kind)];
  return reading ? &reading->Report : nullptr;
}

void GuiObjectReadings::TakePass() {
  SessionGuiObjects session;
  if (askSession_) {
    session = source_.CountSession();
    askSession_ = session.Status == GuiCountStatus::Counted;
  }
  const ProcessPass pass =
      session.Status == GuiCountStatus::NotImplemented ? ProcessPass{{}, session.Status} : source_.CountProcesses();
  if (pass.Status == GuiCountStatus::NotImplemented) {
    countable_ = false;
    readings_ = {};
    return;
  }
  if (!quotas_) quotas_ = source_.ReadQuotas();
  for (const GuiObjectKind kind : {GuiObjectKind::Gdi, GuiObjectKind::User}) {
    const std::uint32_t quota = kind == GuiObjectKind::Gdi ? quotas_->Gdi : quotas_->User;
    readings_[Index(kind)] = TighterGuiLimit(kind, SessionObjects(kind, session), pass.Processes, quota);
    NameProcess(kind);
  }
  unread_ = {true, true};
}

std::optional<std::uint32_t> GuiObjectReadings::SessionObjects(GuiObjectKind kind,
                                                               const SessionGuiObjects& session) const {
  if (session.Status != GuiCountStatus::Counted) return std::nullopt;
  return kind == GuiObjectKind::Gdi ? session.Objects.Gdi : session.Objects.User;
}

// Only the process that is the limit is named; when it is the limit of both kinds its name is read once.
void GuiObjectReadings::NameProcess(GuiObjectKind kind) {
  std::optional<GuiLimitReading>& reading = readings_[Index(kind)];
  if (!reading || reading->Report.IsSession) return;
  GuiLimitReport& report = reading->Report;
  const std::optional<GuiLimitReading>& gdi = readings_[Index(GuiObjectKind::Gdi)];
  if (kind == GuiObjectKind::User && gdi && !gdi->Report.IsSession && gdi->Report.ProcessId == report.ProcessId) {
    report.ImageName = gdi->Report.ImageName;
    return;
  }
  report.ImageName.fill('\0');
  source_.ReadImageName(report.ProcessId, std::span<char>(report.ImageName.data(), report.ImageName.size() - 1));
}

}  // namespace galemetr
