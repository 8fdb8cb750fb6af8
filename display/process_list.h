// The rows of the "GUI Objects by Process" window as texts: the session, then the processes in the window's
// order (the soonest to reach its quota first, then the highest share), free of Win32.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sampling/gui_object_history.h"

namespace galemetr {

// The process rows the window shows; the rest are counted under them.
inline constexpr std::size_t kProcessListRows = 15;

// One row's columns, each in UTF-8 and ended with 0: image name, id, GDI, USER, share of its quota (with the
// kind it speaks of), growth an hour and time to the quota of that kind.
struct ProcessRowText {
  static constexpr std::size_t kColumns = 7;
  std::array<std::array<char, kImageNameSize>, kColumns> columns{};
  // The row's kind reaches its limit within kFullSoonSeconds.
  bool fullSoon = false;
  friend bool operator==(const ProcessRowText&, const ProcessRowText&) = default;
};

struct ProcessListText {
  ProcessRowText session;  // all columns empty when the session is not measured
  std::array<ProcessRowText, kProcessListRows> rows{};
  std::size_t first = 0;  // the place in the whole order of the first row shown
  std::size_t shown = 0;  // rows in use
  std::size_t total = 0;  // tracked processes
  std::size_t more = 0;   // tracked processes below the rows shown
  // "USER quota 18,000 (registry 30,000)" for each kind whose registry figure Windows takes at an end of its
  // range, in UTF-8; empty when neither.
  std::array<char, 2 * kImageNameSize> quotaNote{};
  friend bool operator==(const ProcessListText&, const ProcessListText&) = default;
};

// Fills `list` from the history, its rows from place `first` of the order on (held so that the rows stay full
// when the list has shrunk). `order` is the caller's room for the sort: it points into the history, which is
// read, never copied; reserved for kMaxTrackedProcesses so that a refresh allocates nothing.
void BuildProcessList(const GuiObjectHistory& history, std::vector<const TrackedProcess*>& order,
                      ProcessListText& list, std::size_t first = 0);

// The lines of the window's table: the session's, the process rows', then the line under them ("and 12 more",
// or that no process is counted, and the note on the quotas).
inline constexpr std::size_t kSessionLine = 0;
inline constexpr std::size_t kFooterLine = kProcessListRows + 1;
inline constexpr std::size_t kProcessListLines = kProcessListRows + 2;

// Which cells two lists show differently: a bit per column for each line (bit c for column c); a line whose
// colour changed has every column's bit, and the footer line bit 0 when its text changed.
struct ChangedCells {
  std::array<std::uint8_t, kProcessListLines> lines{};
  bool Any() const;
};
ChangedCells CellsThatDiffer(const ProcessListText& before, const ProcessListText& after);

}  // namespace galemetr
