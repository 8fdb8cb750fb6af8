// The program-wide state of the history window.
#include "display/history_state.h"

namespace galemetr {

Flag16 HistoryOpen = 0;
THistoryWindow* HistoryWindow = nullptr;
Flag16 HistoryOkCreated = 0;
TButton* HistoryOkButton = nullptr;
HistoryRepaintSink* OpenHistoryWindow = nullptr;

}  // namespace galemetr
