// Counting another process's GDI objects from its handle table, for the soak where GetGuiResources is missing.
#include "tools/gdi_handle_table.h"

#include <winternl.h>

#include <cstddef>
#include <vector>

namespace galemetr::tools {
namespace {

constexpr std::size_t kEntrySize = 24;
constexpr std::size_t kTypeOffset = 14;
constexpr std::size_t kEntries = 0x10000;
// Where a 64-bit process's environment block keeps the address of its GDI handle table.
constexpr std::size_t kPebGdiTableOffset = 0xF8;
constexpr int kCalibrationPens = 50;

void* TableOf(HANDLE process) {
  PROCESS_BASIC_INFORMATION basic{};
  ULONG length = 0;
  if (NtQueryInformationProcess(process, ProcessBasicInformation, &basic, sizeof basic, &length) != 0) return nullptr;
  void* table = nullptr;
  SIZE_T read = 0;
  const auto* field = reinterpret_cast<const std::byte*>(basic.PebBaseAddress) + kPebGdiTableOffset;
  if (!ReadProcessMemory(process, field, &table, sizeof table, &read) || read != sizeof table) return nullptr;
  return table;
}

std::optional<int> CountEntries(HANDLE process, void* table) {
  if (!table) return std::nullopt;
  static std::vector<unsigned char> copy(kEntrySize * kEntries);  // made once: a count allocates nothing
  SIZE_T read = 0;
  if (!ReadProcessMemory(process, table, copy.data(), copy.size(), &read) || read != copy.size()) return std::nullopt;
  int inUse = 0;
  for (std::size_t entry = 0; entry < kEntries; ++entry) {
    if (copy[entry * kEntrySize + kTypeOffset] != 0) ++inUse;
  }
  return inUse;
}

// Whether the assumed layout counts this process's own objects right.
bool LayoutHolds() {
  HANDLE self = GetCurrentProcess();
  void* table = TableOf(self);
  const std::optional<int> before = CountEntries(self, table);
  HPEN pens[kCalibrationPens];
  for (HPEN& pen : pens) pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
  const std::optional<int> made = CountEntries(self, table);
  for (HPEN pen : pens) DeleteObject(pen);
  const std::optional<int> after = CountEntries(self, table);
  return before && made && after && *made == *before + kCalibrationPens && *after == *before;
}

}  // namespace

GdiHandleTable::GdiHandleTable(HANDLE process) : process_(process) {
  if (LayoutHolds()) table_ = TableOf(process);
}

std::optional<int> GdiHandleTable::ObjectsInUse() const { return CountEntries(process_, table_); }

}  // namespace galemetr::tools
