// The tooltips of the main window's rows on a modern host: free memory and the alarm's unit, and for GDI and USER
// the limit that bites and its count.
#pragma once

#include <windows.h>

#include "framework/message.h"
#include "sampling/system_probe.h"

namespace galemetr {

// The probe whose latest readings the tooltips describe; it must outlive the main window.
void DescribeRowsFrom(SystemProbe& probe);

// Gives the main window one tool per memory, GDI and USER row, on a modern host only (IsModernHost); a described
// Windows 3.x machine gets none. The texts are made when a tip is about to show, never at a sample.
void AttachRowTooltips(HWND window);

// Destroys the tooltips, when there are any; the main window does so as it is destroyed.
void DetachRowTooltips();

// Answers the tooltips' request for a row's text; false for any other notification.
bool AnswerRowTooltip(TMessage& message);

}  // namespace galemetr
