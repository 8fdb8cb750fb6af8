// The "GUI Objects by Process" window's rows as texts, the session first, the processes in the window's order.
#include "display/process_list.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "sampling/grouped_digits.h"

namespace galemetr {

namespace {

// These values index ProcessRowText::columns and are also the bit numbers in ChangedCells, so
// their order and count must agree with kColumns.
enum Column { kImage, kId, kGdi, kUser, kShare, kGrowth, kFull };

using ColumnText = std::array<char, kImageNameSize>;

void Copy(ColumnText& column, const char* text) {
  // Longer text is cut to fit. strncpy fills the rest with zeros but writes no terminator when the
  // text is too long, hence the explicit one.
  std::strncpy(column.data(), text, column.size() - 1);
  column.back() = '\0';
}

// "89% GDI": the share used as the bars, the tray and the metrics give it.
void WriteShare(const GuiObjectOutlook& outlook, GuiObjectKind kind, ColumnText& column) {
  std::snprintf(column.data(), column.size(), "%d%% %s", static_cast<int>(ShareUsedPercent(outlook)),
                GuiObjectKindName(kind));
}

// The session's cell names the kind of which it holds the larger share (GDI on a tie): the session is one limit
// for both, and the larger share is the nearer.
GuiObjectKind LargerShareKind(const GuiObjectOutlook& gdi, const GuiObjectOutlook& user) {
  return ShareUsedPercent(user) > ShareUsedPercent(gdi) ? GuiObjectKind::User : GuiObjectKind::Gdi;
}

// Fills the growth and time cells for one kind. Without a measured growth both show "-" and
// fullSoon keeps the false it was reset to.
void WriteForecast(const GuiObjectOutlook& outlook, ProcessRowText& row) {
  if (!outlook.GrowthPerHour) {
    Copy(row.columns[kGrowth], "-");
    Copy(row.columns[kFull], "-");
    return;
  }
  row.columns[kGrowth][0] = '+';
  // Capped below the uint32 maximum of 4,294,967,295, as converting a larger double would be
  // undefined. A growth of 0.4 shows as "+0".
  const double rounded = std::min(std::round(*outlook.GrowthPerHour), 4e9);
  WriteGrouped(static_cast<std::uint32_t>(rounded), row.columns[kGrowth].data() + 1, row.columns[kGrowth].size() - 1);
  DescribeTimeToFull(outlook.SecondsToFull.value_or(0), row.columns[kFull]);
  row.fullSoon = IsFullSoon(outlook);
}

void WriteRow(const char* image, std::uint32_t id, const GuiObjectOutlook& gdi, const GuiObjectOutlook& user,
              GuiObjectKind leading, ProcessRowText& row) {
  // Clearing the whole row matters beyond its look: rows are compared by all their bytes, so
  // remains of a longer text behind the terminator would count as a change.
  row = {};
  Copy(row.columns[kImage], image);
  // The session passes id 0, which leaves its id cell empty.
  if (id != 0) std::snprintf(row.columns[kId].data(), row.columns[kId].size(), "%u", static_cast<unsigned>(id));
  WriteGrouped(gdi.Objects, row.columns[kGdi].data(), row.columns[kGdi].size());
  WriteGrouped(user.Objects, row.columns[kUser].data(), row.columns[kUser].size());
  // The share and the forecast both speak of the leading kind, so the time shown belongs to the
  // quota named beside it.
  const GuiObjectOutlook& outlook = leading == GuiObjectKind::Gdi ? gdi : user;
  WriteShare(outlook, leading, row.columns[kShare]);
  WriteForecast(outlook, row);
}

// Each held quota's words, joined by a comma.
void WriteQuotaNote(const GuiObjectQuotas& quotas, std::array<char, 2 * kImageNameSize>& note) {
  std::size_t used = 0;
  for (const GuiObjectKind kind : {GuiObjectKind::Gdi, GuiObjectKind::User}) {
    char said[kImageNameSize];
    DescribeHeldQuota(kind, quotas.Of(kind), said);
    if (said[0] == '\0') continue;
    const int written = std::snprintf(note.data() + used, note.size() - used, "%s%s", used ? ", " : "", said);
    // snprintf returns the length it wanted, not what it wrote. Holding `used` at the last byte
    // keeps the remaining size at 1 or more when the note is cut.
    if (written > 0) used = std::min(note.size() - 1, used + static_cast<std::size_t>(written));
  }
}

}  // namespace

// Rebuilds the list from nothing at each call. `order` is left holding pointers into the history,
// so they are good only as long as its processes stay in place.
void BuildProcessList(const GuiObjectHistory& history, std::vector<const TrackedProcess*>& order,
                      ProcessListText& list, std::size_t first) {
  list = {};
  const GuiObjectOutlook* gdi = history.Session(GuiObjectKind::Gdi);
  const GuiObjectOutlook* user = history.Session(GuiObjectKind::User);
  // The session row needs both kinds; with either missing it stays empty.
  if (gdi && user) {
    WriteRow("Session", 0, *gdi, *user, LargerShareKind(*gdi, *user), list.session);
  }
  WriteQuotaNote(history.Quotas(), list.quotaNote);
  const std::span<const TrackedProcess> processes = history.Processes();
  order.clear();
  for (const TrackedProcess& process : processes) order.push_back(&process);
  list.total = order.size();
  list.shown = std::min(list.total, kProcessListRows);
  // With 20 processes and first = 9, 15 rows are shown and first becomes 5, so the last page is
  // full and `more` is 0. With 40 and first = 10, 15 remain below.
  list.first = std::min(first, list.total - list.shown);
  list.more = list.total - list.first - list.shown;
  const auto end = order.begin() + static_cast<std::ptrdiff_t>(list.first + list.shown);
  // Only the places up to the last row shown are put in order; those after it stay unsorted, as
  // they are merely counted. Sorting must start at the very front, even when first is above 0, for
  // the rows to hold their true places.
  std::partial_sort(order.begin(), end, order.end(), [](const TrackedProcess* left, const TrackedProcess* right) {
    return ComesFirstInProcessList(*left, *right);
  });
  for (std::size_t index = 0; index < list.shown; ++index) {
    const TrackedProcess& process = *order[list.first + index];
    // Room for a name the process may lack; WriteRow copies the text before the buffer goes out of
    // scope.
    char unnamed[24];
    WriteRow(ProcessName(process.ImageName, process.ProcessId, unnamed), process.ProcessId,
             process.Of(GuiObjectKind::Gdi), process.Of(GuiObjectKind::User),
             LeadingKind(process), list.rows[index]);
  }
}

namespace {

std::uint8_t ColumnsThatDiffer(const ProcessRowText& before, const ProcessRowText& after) {
  constexpr std::uint8_t kEveryColumn = (1u << ProcessRowText::kColumns) - 1;
  // fullSoon belongs to the whole row, so a change in it marks all seven columns (bits 0 to 6,
  // 127) even if no text differs.
  if (before.fullSoon != after.fullSoon) return kEveryColumn;
  std::uint8_t columns = 0;
  for (std::size_t column = 0; column < ProcessRowText::kColumns; ++column) {
    if (before.columns[column] != after.columns[column]) columns |= static_cast<std::uint8_t>(1u << column);
  }
  return columns;
}

// What the footer says: how many more, or that none is counted, or nothing; and the note on the quotas.
bool SameFooter(const ProcessListText& before, const ProcessListText& after) {
  // While more processes follow, their number alone decides. At 0 it only matters whether any row
  // is shown: going from 5 rows to 6 leaves the footer the same, going from 1 to none does not.
  return before.more == after.more && (before.more > 0 || (before.shown == 0) == (after.shown == 0)) &&
         before.quotaNote == after.quotaNote;
}

}  // namespace

bool ChangedCells::Any() const {
  for (const std::uint8_t line : lines) {
    if (line != 0) return true;
  }
  return false;
}

ChangedCells CellsThatDiffer(const ProcessListText& before, const ProcessListText& after) {
  ChangedCells changed;
  changed.lines[kSessionLine] = ColumnsThatDiffer(before.session, after.session);
  // Every row is compared, in use or not. Unused rows are empty, so a process that leaves the list
  // marks the cells it filled, and they can be blanked.
  for (std::size_t row = 0; row < kProcessListRows; ++row) {
    changed.lines[kSessionLine + 1 + row] = ColumnsThatDiffer(before.rows[row], after.rows[row]);
  }
  if (!SameFooter(before, after)) changed.lines[kFooterLine] = 1;
  return changed;
}

}  // namespace galemetr
