// The "GUI Objects by Process" window as a table a screen reader walks.
#include "display/process_window_accessible.h"

#include <oleacc.h>

#include "display/process_row_words.h"
#include "display/process_window.h"
#include "display/window_scale_win.h"
#include "framework/accessible_window.h"

namespace galemetr {

namespace {

// Element 1 is the session's row while the session is measured; the processes shown follow in the window's
// order. The content reads the open window at every call, so that it always says what the table shows.
class ProcessTableContent final : public AccessibleContent {
 public:
  long AccessibleElementCount() const override {
    if (!ProcessWindow) return 0;
    return static_cast<long>(SessionRows() + ProcessWindow->List().shown);
  }

  std::wstring AccessibleName(long child) const override {
    const ProcessRowText* row = RowOf(child);
    return row ? ProcessRowName(*row) : std::wstring();
  }

  std::wstring AccessibleValue(long child) const override {
    if (child == CHILDID_SELF) return TableSummary();
    const ProcessRowText* row = RowOf(child);
    return row ? ProcessRowWords(*row) : std::wstring();
  }

  long AccessibleRole(long child) const override {
    return child == CHILDID_SELF ? ROLE_SYSTEM_TABLE : ROLE_SYSTEM_ROW;
  }

  RECT AccessibleElementRect(long child) const override {
    if (!ProcessWindow || !RowOf(child)) return {};
    // The table's row 0 is the session's whether or not it is measured.
    const std::size_t place = static_cast<std::size_t>(child) - 1 + (1 - SessionRows());
    return ProcessTableRowRect(place, PixelScaleOf(ProcessWindow->HWindow));
  }

 private:
  static std::size_t SessionRows() { return ProcessWindow->List().session.columns[0][0] != '\0' ? 1 : 0; }

  static const ProcessRowText* RowOf(long child) {
    if (!ProcessWindow || child < 1) return nullptr;
    const ProcessListText& list = ProcessWindow->List();
    const std::size_t index = static_cast<std::size_t>(child) - 1;
    if (SessionRows() == 1 && index == 0) return &list.session;
    const std::size_t process = index - SessionRows();
    return process < list.shown ? &list.rows[process] : nullptr;
  }

  // What the table holds beyond its rows: the processes under them, or that none is counted.
  static std::wstring TableSummary() {
    if (!ProcessWindow) return {};
    const ProcessListText& list = ProcessWindow->List();
    if (list.shown == 0) return L"No process is counted.";
    std::wstring summary = std::to_wstring(list.total) + (list.total == 1 ? L" process" : L" processes");
    if (list.more > 0) summary += L", " + std::to_wstring(list.more) + L" more below the rows shown";
    return summary;
  }
};

const ProcessTableContent kProcessTable;

}  // namespace

void ExposeProcessTable(HWND window) { ExposeAccessibleContent(window, kProcessTable); }

}  // namespace galemetr
