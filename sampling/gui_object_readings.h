// GDI and USER readings over a GuiObjectSource: one pass over the processes serves a GDI and a USER reading and
// the history of every process's counts, the quotas are read once, and a platform that cannot count GUI
// objects is found out once.
#pragma once

#include <array>
#include <optional>

#include "sampling/gui_object_history.h"
#include "sampling/gui_object_limit.h"
#include "sampling/gui_object_source.h"
#include "sampling/system_probe.h"

namespace galemetr {

class GuiObjectReadings {
 public:
  // `clock` gives the time of each pass (its ReadTickCount); both must outlive the readings.
  GuiObjectReadings(GuiObjectSource& source, SystemProbe& clock) : source_(source), clock_(clock) {}

  // The reading of one kind against its tighter limit; nothing when it cannot be measured. A reading of a
  // kind the latest pass has not served yet uses that pass, any other takes a new one.
  std::optional<HeapSpaces> Read(GuiObjectKind kind);
  // The limit behind the latest reading of that kind; null when it was not measured.
  const GuiLimitReport* LatestReport(GuiObjectKind kind) const;
  // The processes' and the session's recent counts and forecasts, as of the latest pass.
  const GuiObjectHistory& History() const { return history_; }

  // The latest pass as the source gave it, valid until the next: whether the platform counts at all, the
  // session's count (Refused when it was not asked or given), each process, the quotas and the pass's tick.
  bool Countable() const { return countable_; }
  bool HasPass() const { return passTaken_; }
  const SessionGuiObjects& LatestSession() const { return latestSession_; }
  std::span<const ProcessGuiObjects> LatestProcesses() const { return latestProcesses_; }
  GuiObjectQuotas Quotas() const { return quotas_.value_or(GuiObjectQuotas{}); }
  std::uint32_t LatestTick() const { return latestTick_; }
  // The image name of a process of the latest pass, from the source.
  void ReadImageName(std::uint32_t processId, std::span<char> name) const { source_.ReadImageName(processId, name); }

 private:
  void TakePass();
  std::optional<std::uint32_t> SessionObjects(GuiObjectKind kind, const SessionGuiObjects& session) const;
  void NameAndForecast(GuiObjectKind kind);

  static constexpr int kKinds = 2;
  static int Index(GuiObjectKind kind) { return kind == GuiObjectKind::Gdi ? 0 : 1; }

  GuiObjectSource& source_;
  SystemProbe& clock_;
  GuiObjectHistory history_;
  bool countable_ = true;
  // Asked until the platform refuses the session's count once; the processes' sum stands for it then.
  bool askSession_ = true;
  std::optional<GuiObjectQuotas> quotas_;
  std::array<std::optional<GuiLimitReading>, kKinds> readings_{};
  std::array<bool, kKinds> unread_{};
  bool passTaken_ = false;
  SessionGuiObjects latestSession_;
  std::span<const ProcessGuiObjects> latestProcesses_;
  std::uint32_t latestTick_ = 0;
};

}  // namespace galemetr
