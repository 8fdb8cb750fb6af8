// The "GUI Objects by Process" window's rows as plain text, for a check's --format=table.
#pragma once

#include <string>

#include "sampling/gui_object_history.h"

namespace galemetr {

// A heading, the session's row, then every tracked process in the window's order, each line ended with LF, the
// columns lined up with blanks. "No process is counted." where nothing is (no history, as under Wine).
std::string ProcessTableText(const GuiObjectHistory* history);

}  // namespace galemetr
