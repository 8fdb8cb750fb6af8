// The tooltips of the main window's GDI and USER rows on a modern host: the limit that bites and its count.
#pragma once

#include <windows.h>

#include "framework/message.h"
#include "sampling/system_probe.h"

namespace galemetr {

// The probe whose latest readings the tooltips describe; it must outlive the main window.
void DescribeRowsFrom(SystemProbe& probe);

// Gives the main window one tool for each GDI and USER row that has a tip to show (a row the latest sample
// measured, on a modern host only: a described Windows 3.x machine gets none), and takes the tools of the rows
// that have none away; with no tool there is no tooltip control. The control hooks every message to the window
// it has tools on, so it is there only while a tip can show. Changes nothing while the rows stay as they were.
// The texts are made when a tip is about to show, never at a sample.
void AttachRowTooltips(HWND window);

// Destroys the tooltips, when there are any; the main window does so as it is destroyed.
void DetachRowTooltips();

// Answers the tooltips' request for a row's text; false for any other notification.
bool AnswerRowTooltip(TMessage& message);

}  // namespace galemetr
