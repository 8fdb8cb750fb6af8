// The GUI object counts of the running Windows session: GetGuiResources, the process list and the registry.
#include "sampling/gui_object_source_win.h"

#include <psapi.h>

#include <algorithm>
#include <cwchar>

namespace galemetr {

namespace {

constexpr wchar_t kQuotaKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Windows";

struct GuiCount {
  GuiCountStatus status;
  DWORD objects;
};

// The call gives 0 both for a count of 0 and on failure; only the error tells them apart.
GuiCount CountGuiObjects(HANDLE process, DWORD flags) {
  SetLastError(ERROR_SUCCESS);
  const DWORD objects = GetGuiResources(process, flags);
  if (objects != 0) return {GuiCountStatus::Counted, objects};
  switch (GetLastError()) {
    case ERROR_SUCCESS:
      return {GuiCountStatus::Counted, 0};
    case ERROR_CALL_NOT_IMPLEMENTED:
      return {GuiCountStatus::NotImplemented, 0};
    default:
      return {GuiCountStatus::Refused, 0};
  }
}

// The worse of two statuses: not implemented, then refused, then counted.
GuiCountStatus Worse(GuiCountStatus a, GuiCountStatus b) {
  return static_cast<int>(a) > static_cast<int>(b) ? a : b;
}

std::optional<std::uint32_t> ReadQuota(const wchar_t* name) {
  DWORD value = 0;
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, kQuotaKey, name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return value;
}

// The creation time tells a process from a later one that was given the same id; 0 when it cannot be read.
std::uint64_t StartTime(HANDLE process) {
  FILETIME created{}, exited{}, kernel{}, user{};
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  return (std::uint64_t{created.dwHighDateTime} << 32) | created.dwLowDateTime;
}

// The file name of a path, converted to UTF-8 and cut, where it must be, before a character that does not fit.
void StoreFileName(const wchar_t* path, std::span<char> name) {
  const wchar_t* slash = std::wcsrchr(path, L'\\');
  const wchar_t* fileName = slash ? slash + 1 : path;
  char utf8[MAX_PATH * 3];
  const int length = WideCharToMultiByte(CP_UTF8, 0, fileName, -1, utf8, sizeof utf8, nullptr, nullptr);
  if (length <= 0 || name.empty()) return;
  std::size_t keep = std::min(static_cast<std::size_t>(length - 1), name.size() - 1);
  // A UTF-8 character's continuation bytes are 10xxxxxx: never keep a character's first bytes only.
  if (keep < static_cast<std::size_t>(length - 1)) {
    while (keep > 0 && (static_cast<unsigned char>(utf8[keep]) & 0xC0) == 0x80) --keep;
  }
  std::copy_n(utf8, keep, name.data());
  name[keep] = '\0';
}

}  // namespace

Win32GuiObjectSource::Win32GuiObjectSource() : room_(std::make_unique<Room>()) {}

SessionGuiObjects Win32GuiObjectSource::CountSession() {
  const GuiCount gdi = CountGuiObjects(GR_GLOBAL, GR_GDIOBJECTS);
  if (gdi.status != GuiCountStatus::Counted) return {gdi.status, {}};
  const GuiCount user = CountGuiObjects(GR_GLOBAL, GR_USEROBJECTS);
  return {user.status, {gdi.objects, user.objects}};
}

// Per process: one open, two counts, its start time, one close.
ProcessPass Win32GuiObjectSource::CountProcesses() {
  DWORD bytes = 0;
  if (!EnumProcesses(room_->ids, static_cast<DWORD>(sizeof room_->ids), &bytes)) return {};
  const std::size_t count = bytes / sizeof(DWORD);
  for (std::size_t index = 0; index < count; ++index) {
    ProcessGuiObjects& entry = room_->processes[index];
    entry = {room_->ids[index], 0, 0, false, 0};
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, room_->ids[index]);
    if (process == nullptr) continue;
    const GuiCount gdi = CountGuiObjects(process, GR_GDIOBJECTS);
    const GuiCount user = CountGuiObjects(process, GR_USEROBJECTS);
    const std::uint64_t started = StartTime(process);
    CloseHandle(process);
    const GuiCountStatus status = Worse(gdi.status, user.status);
    if (status == GuiCountStatus::NotImplemented) return {{}, status};
    entry = {room_->ids[index], gdi.objects, user.objects, status == GuiCountStatus::Counted, started};
  }
  return {std::span<const ProcessGuiObjects>(room_->processes, count), GuiCountStatus::Counted};
}

GuiObjectQuotas Win32GuiObjectSource::ReadQuotas() {
  return {ReadQuota(L"GDIProcessHandleQuota"), ReadQuota(L"USERProcessHandleQuota")};
}

void Win32GuiObjectSource::ReadImageName(std::uint32_t processId, std::span<char> name) {
  if (!name.empty()) name[0] = '\0';
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
  if (process == nullptr) return;
  wchar_t path[MAX_PATH];
  DWORD length = MAX_PATH;
  const BOOL read = QueryFullProcessImageNameW(process, 0, path, &length);
  CloseHandle(process);
  if (read) StoreFileName(path, name);
}

}  // namespace galemetr
