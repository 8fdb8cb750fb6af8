// The "Resource Usage History" window for screen readers.
#include "display/history_window_accessible.h"

#include <oleacc.h>

#include "display/history_words.h"
#include "display/notification_text.h"
#include "framework/accessible_window.h"
#include "sampling/resource_history.h"
#include "sampling/resource_state.h"

namespace galemetr {

namespace {

// The series the graph draws: Memory, GDI and User, then Menu and String on Windows 3.1 with the heaps found.
class HistorySeriesContent final : public AccessibleContent {
 public:
  long AccessibleElementCount() const override {
    return TheResourceState.IsWin31 != 0 && TheResourceState.HeapsFound != 0 ? 5 : 3;
  }
  std::wstring AccessibleName(long child) const override {
    return child == CHILDID_SELF ? std::wstring() : std::wstring(ResourceShortName(KindOf(child)));
  }
  // A row the host cannot measure plots zeros that are no figure.
  std::wstring AccessibleValue(long child) const override {
    if (child == CHILDID_SELF) return {};
    if (!RowIsMeasured(KindOf(child), TheResourceState)) return L"not measured";
    return HistorySeriesWords(TheResourceHistory, KindOf(child));
  }
  long AccessibleRole(long child) const override { return child == CHILDID_SELF ? ROLE_SYSTEM_CHART : ROLE_SYSTEM_STATICTEXT; }

 private:
  static ResourceKind KindOf(long child) { return static_cast<ResourceKind>(child - 1); }
};

const HistorySeriesContent kHistorySeries;

}  // namespace

void ExposeHistorySeries(HWND window) { ExposeAccessibleContent(window, kHistorySeries); }

}  // namespace galemetr
