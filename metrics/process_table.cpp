// The "GUI Objects by Process" window's rows as plain text.
#include "metrics/process_table.h"

#include <cstdio>
#include <vector>

#include "display/process_list.h"

namespace galemetr {
namespace {

// The window's column headings; the first and the last are set flush left, the others flush right.
constexpr const char* kHeadings[ProcessRowText::kColumns] = {"Image", "Id", "GDI", "USER", "Quota", "Growth/h",
                                                             "Full in"};
constexpr int kWidths[ProcessRowText::kColumns] = {-28, 7, 7, 7, 10, 9, 0};

void AppendColumns(std::string& text, const char* const (&columns)[ProcessRowText::kColumns], bool fullSoon) {
  char cell[96];
  for (std::size_t index = 0; index < ProcessRowText::kColumns; ++index) {
    if (index + 1 == ProcessRowText::kColumns) {
      std::snprintf(cell, sizeof cell, "  %s", columns[index]);
    } else if (index == 0) {
      std::snprintf(cell, sizeof cell, "%*s", kWidths[index], columns[index]);
    } else {
      std::snprintf(cell, sizeof cell, " %*s", kWidths[index], columns[index]);
    }
    text += cell;
  }
  if (fullSoon) text += "  (soon)";
  while (!text.empty() && text.back() == ' ') text.pop_back();
  text += '\n';
}

void AppendRow(std::string& text, const ProcessRowText& row) {
  const char* columns[ProcessRowText::kColumns];
  for (std::size_t index = 0; index < ProcessRowText::kColumns; ++index) columns[index] = row.columns[index].data();
  AppendColumns(text, columns, row.fullSoon);
}

}  // namespace

std::string ProcessTableText(const GuiObjectHistory* history) {
  if (!history || !history->Session(GuiObjectKind::Gdi)) return "No process is counted.\n";
  std::string text;
  AppendColumns(text, kHeadings, false);
  std::vector<const TrackedProcess*> order;
  order.reserve(kMaxTrackedProcesses);
  ProcessListText list;
  BuildProcessList(*history, order, list, 0);
  AppendRow(text, list.session);
  for (std::size_t first = 0; first < list.total; first += kProcessListRows) {
    BuildProcessList(*history, order, list, first);
    // The last page is held full, so it may start before `first`: its earlier rows are printed already.
    for (std::size_t row = 0; row < list.shown; ++row) {
      if (list.first + row >= first) AppendRow(text, list.rows[row]);
    }
  }
  return text;
}

}  // namespace galemetr
