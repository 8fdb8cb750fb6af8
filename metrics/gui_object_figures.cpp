// The GDI and USER figures of the metrics file, taken from the per-process history of a host that counts them.
#include "metrics/gui_object_figures.h"

#include <cstring>
#include <string_view>

namespace galemetr {
namespace {

NamedProcess NameOf(const TrackedProcess& process) {
  const std::size_t length = strnlen(process.ImageName.data(), process.ImageName.size());
  return {process.ProcessId, std::string_view(process.ImageName.data(), length)};
}

// Whether `left` reaches its quota before `right`; of two equally soon (every process has the same quota, so
// they hold as many), the lower id.
bool FullSooner(const TrackedProcess& left, const TrackedProcess& right, GuiObjectKind kind) {
  const std::uint32_t a = *left.Of(kind).SecondsToFull;
  const std::uint32_t b = *right.Of(kind).SecondsToFull;
  return a != b ? a < b : left.ProcessId < right.ProcessId;
}

}  // namespace

std::optional<GuiObjectFigures> GuiObjectFiguresOf(const GuiObjectHistory& history, GuiObjectKind kind) {
  const GuiObjectOutlook* session = history.Session(kind);
  if (!session) return std::nullopt;
  GuiObjectFigures figures;
  figures.SessionObjects = session->Objects;
  figures.SessionLimit = session->Limit;
  figures.SessionFullSeconds = session->SecondsToFull;
  if (const std::optional<OutlookOwner> most = history.MostLoaded(kind); most && most->Process) {
    figures.MostLoaded = GuiObjectFigures::MostLoadedProcess{NameOf(*most->Process), most->Outlook->Objects,
                                                             most->Outlook->Limit};
  }
  const TrackedProcess* soonest = nullptr;
  for (const TrackedProcess& process : history.Processes()) {
    if (!process.Of(kind).SecondsToFull) continue;
    if (!soonest || FullSooner(process, *soonest, kind)) soonest = &process;
  }
  if (soonest) {
    figures.SoonestFull = GuiObjectFigures::SoonestFullProcess{NameOf(*soonest), *soonest->Of(kind).SecondsToFull};
  }
  return figures;
}

std::array<std::optional<GuiObjectFigures>, 2> GuiObjectFiguresOf(const ResourceState& state, SystemProbe& probe) {
  std::array<std::optional<GuiObjectFigures>, 2> figures{};
  const GuiObjectHistory* history = probe.GuiObjectOutlooks();
  if (!history) return figures;
  if (state.GdiMeasured != 0) figures[0] = GuiObjectFiguresOf(*history, GuiObjectKind::Gdi);
  if (state.UserMeasured != 0) figures[1] = GuiObjectFiguresOf(*history, GuiObjectKind::User);
  return figures;
}

}  // namespace galemetr
