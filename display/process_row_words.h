// A row of the "GUI Objects by Process" window in words, for a screen reader: its columns in order, each named.
#pragma once

#include <string>

#include "display/process_list.h"

namespace galemetr {

// The row's name: its image name ("leaky.exe", "Session").
std::wstring ProcessRowName(const ProcessRowText& row);

// Its other columns in their order, each after its heading, empty ones left out: "Id 6160, GDI 7,000, USER 200,
// Quota 70% GDI, Growth an hour +21,600, Full in about 8 min"; the table's "-" (no growth yet) as "unknown". Made when a reader asks, never at a sample.
std::wstring ProcessRowWords(const ProcessRowText& row);

}  // namespace galemetr
