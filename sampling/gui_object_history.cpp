// The tracked processes' and the session's recent GUI object counts, their forecasts, and the window's order.
#include "sampling/gui_object_history.h"

#include <algorithm>
#include <vector>

#include "sampling/gui_object_source.h"

namespace galemetr {

namespace {

constexpr int kKinds = 2;
constexpr GuiObjectKind kKindsInOrder[kKinds] = {GuiObjectKind::Gdi, GuiObjectKind::User};
constexpr int Index(GuiObjectKind kind) { return kind == GuiObjectKind::Gdi ? 0 : 1; }

// Twice the cap, a power of two, so that a probe finds its process or an empty slot within a few steps.
constexpr std::size_t kIndexSlots = 4096;
static_assert(kIndexSlots >= 2 * kMaxTrackedProcesses && (kIndexSlots & (kIndexSlots - 1)) == 0);
constexpr std::uint16_t kEmptySlot = 0xFFFF;

using CountRing = std::array<std::uint32_t, kForecastSamples>;

std::size_t HomeSlot(std::uint32_t processId) {
  return (processId * 2654435761u) >> 20 & (kIndexSlots - 1);  // Knuth's multiplicative hash
}

// Whether `a` holds a larger share of its limit than `b`: objects(a) / limit(a) > objects(b) / limit(b).
bool HoldsLargerShare(const GuiObjectOutlook& a, const GuiObjectOutlook& b) {
  return std::uint64_t{a.Objects} * b.Limit > std::uint64_t{b.Objects} * a.Limit;
}

// Whether `a` is full before `b`; one with a forecast comes before one without.
bool FullSooner(const GuiObjectOutlook& a, const GuiObjectOutlook& b) {
  if (!a.SecondsToFull || !b.SecondsToFull) return a.SecondsToFull.has_value() && !b.SecondsToFull.has_value();
  return *a.SecondsToFull < *b.SecondsToFull;
}

const GuiObjectOutlook& SoonerOrLarger(const GuiObjectOutlook& gdi, const GuiObjectOutlook& user) {
  if (FullSooner(user, gdi)) return user;
  if (FullSooner(gdi, user)) return gdi;
  return HoldsLargerShare(user, gdi) ? user : gdi;
}

}  // namespace

// One count's recent samples, indexed by sample serial modulo kForecastSamples, with the sample it starts at and
// the latest at which it changed, so that a count flat over the whole window costs no fit.
struct CountSeries {
  CountRing ring{};
  std::uint64_t first = 0;
  std::uint64_t lastChange = 0;
  void Start(std::uint64_t serial, std::uint32_t count) {
    first = lastChange = serial;
    ring[serial % kForecastSamples] = count;
  }
  // The count was also sampled at the serial before.
  void Add(std::uint64_t serial, std::uint32_t count) {
    if (ring[(serial - 1) % kForecastSamples] != count) lastChange = serial;
    ring[serial % kForecastSamples] = count;
  }
};

// Everything but the name and the figures shown, kept beside the TrackedProcess of the same position.
struct ProcessSeries {
  std::uint64_t started = 0;
  std::uint64_t lastSeen = 0;
  // The order in which the processes were first tracked; the table's own order changes as processes end.
  std::uint64_t trackedAs = 0;
  std::array<CountSeries, kKinds> counts{};
};

struct GuiObjectHistory::Room {
  std::uint64_t serial = 0;  // samples recorded; the latest is `serial`
  std::uint64_t processesTracked = 0;  // the trackedAs of the latest process placed
  CountRing ticks{};
  std::array<CountSeries, kKinds> sessionCounts{};
  std::array<std::optional<GuiObjectOutlook>, kKinds> session{};
  GuiObjectQuotas quotas{};
  std::vector<TrackedProcess> tracked;
  std::vector<ProcessSeries> series;
  std::array<std::uint16_t, kIndexSlots> index{};
  // The latest samples oldest first, remade at each sample for the fits.
  std::array<std::uint32_t, kForecastSamples> orderedTicks{};

  Room() {
    tracked.reserve(kFirstTrackedRoom);
    series.reserve(kFirstTrackedRoom);
    index.fill(kEmptySlot);
  }

  // Full: twice the room, up to the cap, so that a desktop holds only what it uses and a busy server reaches
  // the cap in three steps.
  void MakeRoomForOneMore() {
    if (tracked.size() < tracked.capacity()) return;
    const std::size_t room = std::min(tracked.capacity() * 2, kMaxTrackedProcesses);
    tracked.reserve(room);
    series.reserve(room);
  }

  std::size_t SlotOf(std::uint32_t processId) const {
    std::size_t slot = HomeSlot(processId);
    while (index[slot] != kEmptySlot && tracked[index[slot]].ProcessId != processId) {
      slot = (slot + 1) & (kIndexSlots - 1);
    }
    return slot;
  }

  // Linear probing without tombstones: the entries after the freed slot that would no longer be found move
  // back into it.
  void Unindex(std::uint32_t processId) {
    std::size_t hole = SlotOf(processId);
    if (index[hole] == kEmptySlot) return;
    index[hole] = kEmptySlot;
    for (std::size_t next = (hole + 1) & (kIndexSlots - 1); index[next] != kEmptySlot;
         next = (next + 1) & (kIndexSlots - 1)) {
      const std::size_t home = HomeSlot(tracked[index[next]].ProcessId);
      // Movable when its home is not cyclically within (hole, next].
      const bool homeAfterHole = ((next - home) & (kIndexSlots - 1)) < ((next - hole) & (kIndexSlots - 1));
      if (homeAfterHole) continue;
      index[hole] = index[next];
      index[next] = kEmptySlot;
      hole = next;
    }
  }

  std::size_t Samples(std::uint64_t first) const {
    return static_cast<std::size_t>(std::min<std::uint64_t>(serial - first + 1, kForecastSamples));
  }

  void Forecast(GuiObjectOutlook& outlook, const CountSeries& count) const {
    outlook.GrowthPerHour.reset();
    outlook.SecondsToFull.reset();
    const std::size_t samples = Samples(count.first);
    if (samples < kFewestForecastSamples) return;
    // Flat over the window: no change since the sample after its oldest.
    if (count.lastChange + samples < serial + 2) return;
    // The latest samples in the order of orderedTicks.
    std::array<std::uint32_t, kForecastSamples> counts;
    const std::size_t from = kForecastSamples - samples;
    for (std::size_t back = 0; back < samples; ++back) {
      counts[kForecastSamples - 1 - back] = count.ring[(serial - back) % kForecastSamples];
    }
    outlook.GrowthPerHour = FitGrowthPerHour(std::span(orderedTicks).subspan(from), std::span(counts).subspan(from));
    if (outlook.GrowthPerHour) {
      outlook.SecondsToFull = SecondsToLimit(outlook.Objects, outlook.Limit, *outlook.GrowthPerHour);
    }
  }
};

GuiObjectHistory::GuiObjectHistory() : room_(std::make_unique<Room>()) {}
GuiObjectHistory::~GuiObjectHistory() = default;

void GuiObjectHistory::Record(std::uint32_t tick, std::array<std::optional<std::uint32_t>, 2> sessionObjects,
                              std::span<const ProcessGuiObjects> processes, GuiObjectQuotas quotas,
                              GuiObjectSource& names) {
  Room& room = *room_;
  const std::size_t slot = ++room.serial % kForecastSamples;
  room.ticks[slot] = tick;
  for (std::size_t back = 0; back < kForecastSamples; ++back) {
    room.orderedTicks[kForecastSamples - 1 - back] = room.ticks[(room.serial - back) % kForecastSamples];
  }
  for (int kind = 0; kind < kKinds; ++kind) {
    if (!sessionObjects[kind]) {
      room.session[kind].reset();
      continue;
    }
    if (room.session[kind]) {
      room.sessionCounts[kind].Add(room.serial, *sessionObjects[kind]);
    } else {
      room.sessionCounts[kind].Start(room.serial, *sessionObjects[kind]);
    }
    room.session[kind] = GuiObjectOutlook{*sessionObjects[kind], kSessionObjectLimit, {}, {}};
  }
  // The ended are dropped before the newcomers are placed, so that one taking the place of another that ended
  // is tracked from this sample on.
  bool newcomers = false;
  for (const ProcessGuiObjects& process : processes) {
    if (process.Counted) newcomers |= !Track(process, names, false);
  }
  DropEnded();
  if (newcomers) {
    for (const ProcessGuiObjects& process : processes) {
      if (process.Counted) Track(process, names, true);
    }
  }
  room.quotas = quotas;
  Forecast(quotas);
}

GuiObjectQuotas GuiObjectHistory::Quotas() const { return room_->quotas; }

bool GuiObjectHistory::Track(const ProcessGuiObjects& process, GuiObjectSource& names, bool placeNewcomer) {
  Room& room = *room_;
  const std::size_t slot = room.SlotOf(process.ProcessId);
  std::uint16_t position = room.index[slot];
  const bool known = position != kEmptySlot;
  if (known && room.series[position].lastSeen == room.serial) return true;
  if (!known && process.GdiObjects == 0 && process.UserObjects == 0) return true;
  if (!known && (!placeNewcomer || room.tracked.size() >= kMaxTrackedProcesses)) return false;
  if (!known) {
    position = static_cast<std::uint16_t>(room.tracked.size());
    room.index[slot] = position;
    room.MakeRoomForOneMore();
    room.tracked.emplace_back();
    room.series.emplace_back();
  }
  TrackedProcess& tracked = room.tracked[position];
  ProcessSeries& series = room.series[position];
  if (!known || series.started != process.Started) {
    // A process not seen before, or one that has the id of a process that ended: a history of its own.
    series.started = process.Started;
    series.trackedAs = ++room.processesTracked;
    series.counts[0].Start(room.serial, process.GdiObjects);
    series.counts[1].Start(room.serial, process.UserObjects);
    tracked.ProcessId = process.ProcessId;
    tracked.ImageName.fill('\0');
    names.ReadImageName(process.ProcessId, std::span<char>(tracked.ImageName.data(), tracked.ImageName.size() - 1));
  } else {
    series.counts[0].Add(room.serial, process.GdiObjects);
    series.counts[1].Add(room.serial, process.UserObjects);
  }
  series.lastSeen = room.serial;
  tracked.Kinds[0].Objects = process.GdiObjects;
  tracked.Kinds[1].Objects = process.UserObjects;
  return true;
}

// The last entry moves into the place of each one dropped.
void GuiObjectHistory::DropEnded() {
  Room& room = *room_;
  for (std::size_t position = room.tracked.size(); position-- > 0;) {
    if (room.series[position].lastSeen == room.serial) continue;
    room.Unindex(room.tracked[position].ProcessId);
    const std::size_t last = room.tracked.size() - 1;
    if (position != last) {
      room.tracked[position] = room.tracked[last];
      room.series[position] = room.series[last];
      room.index[room.SlotOf(room.tracked[position].ProcessId)] = static_cast<std::uint16_t>(position);
    }
    room.tracked.pop_back();
    room.series.pop_back();
  }
}

void GuiObjectHistory::Forecast(GuiObjectQuotas quotas) {
  Room& room = *room_;
  const std::array<std::uint32_t, kKinds> limits = {EffectiveQuota(GuiObjectKind::Gdi, quotas.Gdi),
                                                     EffectiveQuota(GuiObjectKind::User, quotas.User)};
  for (std::size_t position = 0; position < room.tracked.size(); ++position) {
    for (int kind = 0; kind < kKinds; ++kind) {
      GuiObjectOutlook& outlook = room.tracked[position].Kinds[kind];
      outlook.Limit = limits[kind];
      room.Forecast(outlook, room.series[position].counts[kind]);
    }
  }
  for (int kind = 0; kind < kKinds; ++kind) {
    if (room.session[kind]) room.Forecast(*room.session[kind], room.sessionCounts[kind]);
  }
}

void GuiObjectHistory::Clear() {
  Room& room = *room_;
  room.tracked.clear();
  room.series.clear();
  room.index.fill(kEmptySlot);
  room.session = {};
}

std::size_t GuiObjectHistory::TrackedRoom() const { return room_->tracked.capacity(); }

std::span<const TrackedProcess> GuiObjectHistory::Processes() const { return room_->tracked; }

const GuiObjectOutlook* GuiObjectHistory::Session(GuiObjectKind kind) const {
  const std::optional<GuiObjectOutlook>& session = room_->session[Index(kind)];
  return session ? &*session : nullptr;
}

const TrackedProcess* GuiObjectHistory::Find(std::uint32_t processId) const {
  const std::uint16_t position = room_->index[room_->SlotOf(processId)];
  return position == kEmptySlot ? nullptr : &room_->tracked[position];
}

std::optional<OutlookOwner> GuiObjectHistory::Soonest(GuiObjectKind kind) const {
  std::optional<OutlookOwner> soonest;
  auto consider = [&](const TrackedProcess* process, const GuiObjectOutlook& outlook) {
    if (!outlook.SecondsToFull) return;
    if (!soonest || FullSooner(outlook, *soonest->Outlook) ||
        (!FullSooner(*soonest->Outlook, outlook) && HoldsLargerShare(outlook, *soonest->Outlook))) {
      soonest = OutlookOwner{process, &outlook};
    }
  };
  if (const GuiObjectOutlook* session = Session(kind)) consider(nullptr, *session);
  for (const TrackedProcess& process : room_->tracked) consider(&process, process.Of(kind));
  return soonest;
}

std::optional<OutlookOwner> GuiObjectHistory::MostLoaded(GuiObjectKind kind) const {
  const Room& room = *room_;
  std::optional<OutlookOwner> most;
  std::uint64_t mostTrackedAs = 0;
  for (std::size_t position = 0; position < room.tracked.size(); ++position) {
    const TrackedProcess& process = room.tracked[position];
    const std::uint64_t trackedAs = room.series[position].trackedAs;
    const bool larger = most && HoldsLargerShare(process.Of(kind), *most->Outlook);
    const bool equal = most && !larger && !HoldsLargerShare(*most->Outlook, process.Of(kind));
    if (!most || larger || (equal && trackedAs < mostTrackedAs)) {
      most = OutlookOwner{&process, &process.Of(kind)};
      mostTrackedAs = trackedAs;
    }
  }
  return most;
}

bool AnyFullSoon(const GuiObjectHistory& history, GuiObjectKind kind) {
  const std::optional<OutlookOwner> soonest = history.Soonest(kind);
  return soonest && IsFullSoon(*soonest->Outlook);
}

bool ComesFirstInProcessList(const TrackedProcess& left, const TrackedProcess& right) {
  const GuiObjectOutlook& a = left.Of(LeadingKind(left));
  const GuiObjectOutlook& b = right.Of(LeadingKind(right));
  if (FullSooner(a, b)) return true;
  if (FullSooner(b, a)) return false;
  if (HoldsLargerShare(a, b)) return true;
  if (HoldsLargerShare(b, a)) return false;
  return left.ProcessId < right.ProcessId;
}

GuiObjectKind LeadingKind(const TrackedProcess& process) {
  const GuiObjectOutlook& gdi = process.Of(GuiObjectKind::Gdi);
  return &SoonerOrLarger(gdi, process.Of(GuiObjectKind::User)) == &gdi ? GuiObjectKind::Gdi : GuiObjectKind::User;
}

}  // namespace galemetr
