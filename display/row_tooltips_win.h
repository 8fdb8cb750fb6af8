// The tooltips of the main window's rows on a modern host: free memory and the alarm's unit, and for GDI and USER
// the limit that bites and its count.
#pragma once

#include <windows.h>

#include <cstddef>
#include <span>

#include "framework/message.h"
#include "sampling/resource_state.h"
#include "sampling/system_probe.h"

namespace galemetr {

// The probe whose latest readings the tooltips describe; it must outlive the main window.
void DescribeRowsFrom(SystemProbe& probe);

// Room for a row's tooltip words, their terminating zero included.
inline constexpr std::size_t kTipTextSize = 320;

// A row's tooltip words for the latest sample, from the probe's readings (the memory row's from the state and the
// settings): the tooltips show them with the row's name; a screen reader, which has the name already, without it
// (the memory row's leading "Memory: " left out). Lines are ended by '\n'; empty while a GDI or USER row has no
// reading to describe.
void DescribeRowInWords(ResourceKind kind, bool withRowName, std::span<wchar_t> text);

// Gives the main window one tool for each row that has a tip to show, on a modern host only (IsModernHost): the
// memory row, and a GDI or USER row the latest sample measured; a described Windows 3.x machine gets none. The
// tools of rows that have no tip are taken away, and with no tool there is no control. Changes nothing while the
// rows stay as they were. The control does not hook the window (a hook would cost every message to it): the
// window hands it its mouse messages (RelayToRowTooltips). The texts are made when a tip is about to show, never
// at a sample.
void AttachRowTooltips(HWND window);

// Destroys the tooltips, when there are any; the main window does so as it is destroyed.
void DetachRowTooltips();

// Hands a mouse message of the main window to the tooltips, which show and hide their tips by it; nothing to do
// while there are none.
void RelayToRowTooltips(const TMessage& message);

// Answers the tooltips' request for a row's text; false for any other notification.
bool AnswerRowTooltip(TMessage& message);

}  // namespace galemetr
