// The recent GDI and USER counts of each process and of the session, and the forecast each gives.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "sampling/gui_object_forecast.h"
#include "sampling/gui_object_limit.h"

namespace galemetr {

class GuiObjectSource;

// At most this many processes are tracked at once. A desktop session runs a few hundred processes and fewer
// hold GUI objects; a busy terminal server may run a few thousand. Each tracked process keeps about 350 bytes
// (its name and 32 samples of both counts), so the cap holds the history to about 700 KB however many
// processes come and go. A process found while the table is full waits for a place: the row's reading still
// covers every process, only its forecast waits.
inline constexpr std::size_t kMaxTrackedProcesses = 2048;
// The room taken at the start, what a desktop's processes that hold GUI objects need; it doubles when full, up
// to kMaxTrackedProcesses.
inline constexpr std::size_t kFirstTrackedRoom = 256;

// One tracked process as the latest sample left it.
struct TrackedProcess {
  std::uint32_t ProcessId = 0;
  std::array<char, kImageNameSize> ImageName{};  // empty when it could not be read
  std::array<GuiObjectOutlook, 2> Kinds{};         // GDI, then USER
  const GuiObjectOutlook& Of(GuiObjectKind kind) const { return Kinds[kind == GuiObjectKind::Gdi ? 0 : 1]; }
};

// Who a figure is about: the session, or a tracked process (valid until the next sample).
struct OutlookOwner {
  const TrackedProcess* Process = nullptr;  // null for the session
  const GuiObjectOutlook* Outlook = nullptr;
  bool IsSession() const { return Process == nullptr; }
};

class GuiObjectHistory {
 public:
  // Takes a desktop's room; a sample allocates nothing once the set of processes is steady.
  GuiObjectHistory();
  ~GuiObjectHistory();
  GuiObjectHistory(const GuiObjectHistory&) = delete;
  GuiObjectHistory& operator=(const GuiObjectHistory&) = delete;

  // One sample taken at `tick`: the session's objects of each kind (nothing where neither the session nor any
  // process was counted), each process the pass counted, and the registry's quotas.
  // A process is tracked from the first sample that finds it holding a GUI object. One that is not in the
  // pass, or not counted, has ended and is dropped; an id found with another start time is a new process.
  // The image name of a new process is read from `names` once.
  void Record(std::uint32_t tick, std::array<std::optional<std::uint32_t>, 2> sessionObjects,
              std::span<const ProcessGuiObjects> processes, GuiObjectQuotas quotas, GuiObjectSource& names);
  // Forgets everything: the platform cannot count GUI objects.
  void Clear();

  // The processes the room holds now (kFirstTrackedRoom to kMaxTrackedProcesses).
  std::size_t TrackedRoom() const;
  // The registry's quotas as the latest sample was given them.
  GuiObjectQuotas Quotas() const;
  // The tracked processes in no particular order.
  std::span<const TrackedProcess> Processes() const;
  // Nothing before the first sample that measured the session (or summed its processes).
  const GuiObjectOutlook* Session(GuiObjectKind kind) const;
  // The name of a tracked process; null when it is not tracked.
  const TrackedProcess* Find(std::uint32_t processId) const;

  // Of the session and the processes, the one that reaches its limit soonest at its growth (on a tie the
  // higher share); nothing when none has a forecast.
  std::optional<OutlookOwner> Soonest(GuiObjectKind kind) const;
  // The tracked process with the highest share of its quota (of equals, the one tracked first, whatever
  // ended since); nothing when none.
  std::optional<OutlookOwner> MostLoaded(GuiObjectKind kind) const;

 private:
  struct Room;
  // Updates a tracked process, and places a new one only with `placeNewcomer`; false for a newcomer not placed.
  bool Track(const ProcessGuiObjects& process, GuiObjectSource& names, bool placeNewcomer);
  void DropEnded();
  void Forecast(GuiObjectQuotas quotas);

  std::unique_ptr<Room> room_;
};

// Whether the soonest of that kind reaches its limit within kFullSoonSeconds.
bool AnyFullSoon(const GuiObjectHistory& history, GuiObjectKind kind);

// The order of the "GUI Objects by Process" window: the one that reaches its quota soonest first, then the
// highest share (of either kind), then the lower process id.
bool ComesFirstInProcessList(const TrackedProcess& left, const TrackedProcess& right);

// Of a process's two kinds, the one its row speaks of: the one with the sooner forecast, else the higher share.
GuiObjectKind LeadingKind(const TrackedProcess& process);

}  // namespace galemetr
