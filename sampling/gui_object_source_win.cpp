// The GUI object counts of the running Windows session: GetGuiResources, the process list and the registry.
#include "sampling/gui_object_source_win.h"

#include <psapi.h>

#include <algorithm>
#include <cwchar>

namespace galemetr {

namespace {

constexpr wchar_t kQuotaKey[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Windows";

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

HANDLE AsHandle(ProcessCalls::Handle process) { return reinterpret_cast<HANDLE>(process); }

std::optional<std::uint32_t> ReadQuota(const wchar_t* name) {
  DWORD value = 0;
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, kQuotaKey, name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return value;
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

std::optional<std::size_t> Win32ProcessCalls::ListProcesses(std::span<std::uint32_t> ids) {
  static_assert(sizeof(DWORD) == sizeof(std::uint32_t));
  DWORD bytes = 0;
  if (!EnumProcesses(reinterpret_cast<DWORD*>(ids.data()), static_cast<DWORD>(ids.size_bytes()), &bytes)) {
    return std::nullopt;
  }
  return bytes / sizeof(DWORD);
}

ProcessCalls::Handle Win32ProcessCalls::Open(std::uint32_t processId) {
  return reinterpret_cast<Handle>(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
}

// The creation time tells a process from a later one that was given the same id; 0 when it cannot be read.
std::uint64_t Win32ProcessCalls::StartTime(Handle process) {
  FILETIME created{}, exited{}, kernel{}, user{};
  if (!GetProcessTimes(AsHandle(process), &created, &exited, &kernel, &user)) return 0;
  return (std::uint64_t{created.dwHighDateTime} << 32) | created.dwLowDateTime;
}

GuiCount Win32ProcessCalls::CountGuiObjects(Handle process, GuiObjectKind kind) {
  return galemetr::CountGuiObjects(AsHandle(process), kind == GuiObjectKind::Gdi ? GR_GDIOBJECTS : GR_USEROBJECTS);
}

void Win32ProcessCalls::Close(Handle process) { CloseHandle(AsHandle(process)); }

SessionGuiObjects Win32GuiObjectSource::CountSession() {
  const GuiCount gdi = CountGuiObjects(GR_GLOBAL, GR_GDIOBJECTS);
  if (gdi.Status != GuiCountStatus::Counted) return {gdi.Status, {}};
  const GuiCount user = CountGuiObjects(GR_GLOBAL, GR_USEROBJECTS);
  return {user.Status, {gdi.Objects, user.Objects}};
}

ProcessPass Win32GuiObjectSource::CountProcesses() { return table_.CountProcesses(); }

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
