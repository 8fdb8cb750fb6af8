// The settings file's system operations on Win32: what a path really is, exclusive creation that never follows a
// link, one-step replace keeping the file's security, and removal of a plain file at its very name only.
// The core is not built with the Win32 front end's definitions; this file needs them.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#define _CRT_RAND_S
#include <stdlib.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>

#include "settings/settings_file_platform.h"
#include "settings/whole_write.h"

namespace galemetr::platform_files {
namespace {

namespace fs = std::filesystem;

constexpr std::wstring_view kExtendedPrefix = L"\\\\?\\";
constexpr std::wstring_view kExtendedUncPrefix = L"\\\\?\\UNC\\";
constexpr std::size_t kLongestExtendedPath = 32767;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Attributes the replaced file had that its successor should have too; read-only files are never replaced.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
constexpr DWORD kNotPlainAttributes = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
// 100-nanosecond steps from 1601, the FILETIME epoch, to 1970.
constexpr long long kFileTimeAt1970 = 116444736000000000LL;

class ScopedHandle {
 public:
  explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
  ~ScopedHandle() { Close(); }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  bool Close() {
    const bool closed = !valid() || CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE handle_;
};

bool IsOneOf(DWORD error, std::initializer_list<DWORD> errors) {
  return std::find(errors.begin(), errors.end(), error) != errors.end();
}

// The path as the file functions take it at any length: absolute, with the extended prefix. A new file's name
// beside the settings file is longer than the file's, so it may need this where the file itself does not.
std::wstring ExtendedForm(const fs::path& file) {
  const std::wstring& text = file.native();
  if (text.starts_with(kExtendedPrefix)) return text;
  const DWORD size = GetFullPathNameW(text.c_str(), 0, nullptr, nullptr);
  if (size == 0) return text;
  std::wstring whole(size, L'\0');
  const DWORD length = GetFullPathNameW(text.c_str(), size, whole.data(), nullptr);
  if (length == 0 || length >= size) return text;
  whole.resize(length);
  if (whole.starts_with(L"\\\\")) return std::wstring(kExtendedUncPrefix) + whole.substr(2);
  return std::wstring(kExtendedPrefix) + whole;
}

std::chrono::system_clock::time_point WrittenAt(const FILETIME& time) {
  const ULONGLONG since1601 = (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  const long long steps = static_cast<long long>(since1601) - kFileTimeAt1970;
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(steps * 100)));
}

// Where the opened file really is, links followed (Wine reports no reparse points for the host's symbolic
// links, but names the file they lead to here); empty when the system cannot say (Wine 8 cannot for a path
// longer than MAX_PATH).
fs::path FinalPath(HANDLE file) {
  // Room for the longest path at once: Wine does not say how much a longer path needs.
  std::wstring path(kLongestExtendedPath + 1, L'\0');
  const DWORD length = GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()),
                                                 FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length == 0 || length >= path.size()) return {};
  path.resize(length);
  return fs::path(path);
}

// What an opened handle is. A device or a pipe is asked nothing more: some would keep a reader waiting.
PathFacts Describe(HANDLE file) {
  PathFacts facts;
  facts.kind = PathKind::NotPlain;
  const DWORD type = GetFileType(file);
  if (type != FILE_TYPE_DISK) {
    facts.cause = type == FILE_TYPE_PIPE ? PathCause::Pipe : PathCause::Device;
    return facts;
  }
  BY_HANDLE_FILE_INFORMATION information{};
  facts.cause = PathCause::Device;
  if (!GetFileInformationByHandle(file, &information)) return facts;
  facts.cause = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? PathCause::Folder
                : (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? PathCause::LinkNowhere
                : (information.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) ? PathCause::Device
                                                                           : PathCause::None;
  facts.real = FinalPath(file);
  facts.links = information.nNumberOfLinks;
  facts.readOnly = (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  facts.written = WrittenAt(information.ftLastWriteTime);
  if ((information.dwFileAttributes & kNotPlainAttributes) == 0) facts.kind = PathKind::PlainFile;
  return facts;
}

// Whether the system lists something at a name it could not open: a link that leads nowhere (on Windows the
// link itself opens; Wine lists it but reports neither a file nor "not found" for it) or a loop.
bool SomethingIsListedAt(const fs::path& file) {
  ScopedHandle link(CreateFileW(file.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (link.valid()) return true;
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(file.c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    FindClose(search);
    return true;
  }
  return !IsOneOf(GetLastError(), {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND});
}

bool SameName(const fs::path& a, const fs::path& b) {
  return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

DWORD AttributesKeptFrom(const fs::path& model) {
  const DWORD attributes = GetFileAttributesW(ExtendedForm(model).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return FILE_ATTRIBUTE_NORMAL;
  const DWORD kept = attributes & kKeptAttributes;
  return kept ? kept : FILE_ATTRIBUTE_NORMAL;
}

// Another program's open handle, or one of the system's (an indexer, a virus scanner), is in the way for now.
bool IsBusy(DWORD error) {
  return IsOneOf(error, {ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION, ERROR_USER_MAPPED_FILE,
                         ERROR_UNABLE_TO_MOVE_REPLACEMENT, ERROR_UNABLE_TO_REMOVE_REPLACED});
}

// Wine's ntdll names its version; Windows' has no such function.
bool IsWine() {
  static const bool wine = [] {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
  }();
  return wine;
}

// A name the system keeps for a device in every folder, with or without an extension ("com1.scn").
bool IsReservedDeviceName(const fs::path& file) {
  std::wstring stem = file.filename().native();
  stem = stem.substr(0, stem.find(L'.'));
  while (!stem.empty() && (stem.back() == L' ' || stem.back() == L':')) stem.pop_back();
  for (wchar_t& c : stem) c = static_cast<wchar_t>(c >= L'a' && c <= L'z' ? c - L'a' + L'A' : c);
  for (const wchar_t* name : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"}) {
    if (stem == name) return true;
  }
  return stem.size() == 4 && (stem.starts_with(L"COM") || stem.starts_with(L"LPT")) && stem[3] >= L'1' &&
         stem[3] <= L'9';
}

// Why something listed at a name, or a name of the system's, could not be opened.
PathCause CauseOfRefusal(const fs::path& file, DWORD error) {
  const std::wstring& text = file.native();
  if (text.starts_with(L"\\\\.\\pipe\\")) return PathCause::Pipe;
  if (text.starts_with(L"\\\\.\\") || IsReservedDeviceName(file)) return PathCause::Device;
  // A device that is listed but cannot be opened now (under Wine, /dev/tty without a terminal).
  constexpr DWORD kNoSuchDevice = 433;  // ERROR_NO_SUCH_DEVICE, which mingw-w64 does not name
  if (IsOneOf(error, {kNoSuchDevice, ERROR_DEV_NOT_EXIST, ERROR_BAD_UNIT, ERROR_NOT_READY, ERROR_GEN_FAILURE})) {
    return PathCause::Device;
  }
  if (error == ERROR_ACCESS_DENIED) return PathCause::NoAccess;
  if (IsOneOf(error, {ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION})) return PathCause::HeldOpen;
  return PathCause::LinkNowhere;
}

}  // namespace

PathFacts Inspect(const fs::path& file) {
  if (IsReservedDeviceName(file)) {
    // Never opened: the system would open the device (a serial port may keep the opener waiting).
    PathFacts device;
    device.kind = PathKind::NotPlain;
    device.cause = PathCause::Device;
    device.real = file;
    return device;
  }
  ScopedHandle handle(CreateFileW(file.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (handle.valid()) {
    PathFacts facts = Describe(handle.get());
    // Where the system cannot say, the path is taken for the place: a link there cannot be seen through.
    if (facts.real.empty()) facts.real = file;
    return facts;
  }
  const DWORD error = GetLastError();
  PathFacts facts;
  facts.real = file;
  const bool missing = IsOneOf(error, {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND}) && !SomethingIsListedAt(file);
  facts.kind = missing ? PathKind::Missing : PathKind::Unreachable;
  facts.cause = missing ? PathCause::None : CauseOfRefusal(file, error);
  return facts;
}

std::optional<std::string> ReadAtMost(const fs::path& file, std::size_t most) {
  if (IsReservedDeviceName(file)) return std::nullopt;
  // Shared for deleting too, so that another copy's save can replace the file while we read it.
  ScopedHandle handle(
      CreateFileW(file.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.valid() || Describe(handle.get()).kind != PathKind::PlainFile) return std::nullopt;
  std::optional<std::string> bytes(std::in_place);
  char chunk[64 * 1024];
  while (bytes->size() < most) {
    const DWORD wanted = static_cast<DWORD>(std::min(sizeof chunk, most - bytes->size()));
    DWORD got = 0;
    if (!ReadFile(handle.get(), chunk, wanted, &got, nullptr)) return std::nullopt;
    if (got == 0) break;
    bytes->append(chunk, got);
  }
  return bytes;
}

PathCause WhyUnreadable(const fs::path& file) {
  ScopedHandle handle(
      CreateFileW(file.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return handle.valid() ? PathCause::None : CauseOfRefusal(file, GetLastError());
}

NewFileResult WriteNewFile(const fs::path& file, std::string_view bytes, const fs::path& model) {
  const std::wstring name = ExtendedForm(file);
  // CREATE_NEW refuses any name that is taken; the reparse-point flag keeps a link from being followed.
  // No sharing: no one else opens, replaces or removes the file while it is being written.
  ScopedHandle handle(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  AttributesKeptFrom(model) | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!handle.valid()) {
    const DWORD error = GetLastError();
    return IsOneOf(error, {ERROR_FILE_EXISTS, ERROR_ALREADY_EXISTS}) ? NewFileResult::NameTaken
                                                                      : NewFileResult::Failed;
  }
  const bool written = Describe(handle.get()).kind == PathKind::PlainFile && WriteAll(handle.get(), bytes) &&
                       FlushFileBuffers(handle.get());
  const bool closed = handle.Close();
  if (written && closed) return NewFileResult::Written;
  DeleteFileW(name.c_str());
  return NewFileResult::Failed;
}

bool OverwriteInPlace(const fs::path& file, std::string_view bytes) {
  ScopedHandle handle(CreateFileW(ExtendedForm(file).c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  return handle.valid() && Describe(handle.get()).kind == PathKind::PlainFile && WriteAll(handle.get(), bytes) &&
         SetEndOfFile(handle.get()) && FlushFileBuffers(handle.get()) && handle.Close();
}

void RemoveNewFile(const fs::path& file) { DeleteFileW(ExtendedForm(file).c_str()); }

MoveResult MoveIntoPlace(const fs::path& from, const fs::path& to, bool replacing) {
  const std::wstring source = ExtendedForm(from);
  const std::wstring target = ExtendedForm(to);
  // On Windows, ReplaceFileW keeps the replaced file's security and attributes. Wine's is no one-step replace:
  // measured under Wine 8, 9,848 of 12,134 reads made while two threads saved failed, and it leaves files of
  // its own behind when it fails; there a rename is the one step, and the file's security is its mode anyway.
  if (replacing && !IsWine()) {
    if (ReplaceFileW(target.c_str(), source.c_str(), nullptr,
                     REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr)) {
      return MoveResult::Moved;
    }
    // Anything but a file gone in the meantime (then the new file simply takes the name) is final or busy.
    if (GetLastError() != ERROR_FILE_NOT_FOUND) return IsBusy(GetLastError()) ? MoveResult::Busy : MoveResult::Failed;
  }
  if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return MoveResult::Moved;
  }
  return IsBusy(GetLastError()) ? MoveResult::Busy : MoveResult::Failed;
}

RemovalResult RemoveOurPlainFile(const fs::path& file, std::chrono::seconds age) {
  // The removal goes through this very handle, so it removes what was checked. Under Wine the handle is on what
  // a link leads to, which the check of its real place below refuses.
  ScopedHandle handle(CreateFileW(ExtendedForm(file).c_str(), DELETE | FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!handle.valid()) {
    const bool missing = IsOneOf(GetLastError(), {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND}) &&
                         !SomethingIsListedAt(file);
    return missing ? RemovalResult::Missing : RemovalResult::NotOurs;
  }
  const PathFacts facts = Describe(handle.get());
  const PathFacts folder = Inspect(file.parent_path().empty() ? fs::path(L".") : file.parent_path());
  if (facts.kind != PathKind::PlainFile || facts.links != 1 || folder.real.empty() ||
      !SameName(facts.real, folder.real / file.filename())) {
    return RemovalResult::NotOurs;
  }
  const auto sinceWritten = std::chrono::system_clock::now() - facts.written;
  if (sinceWritten < age && sinceWritten > -age) return RemovalResult::TooYoung;
  FILE_DISPOSITION_INFO disposition{TRUE};
  return SetFileInformationByHandle(handle.get(), FileDispositionInfo, &disposition, sizeof disposition)
             ? RemovalResult::Removed
             : RemovalResult::NotOurs;
}

void VisitFolder(const fs::path& folder, const std::function<bool(const fs::path::string_type&)>& wanted,
                 const std::function<bool(const ListedEntry&)>& visit) {
  WIN32_FIND_DATAW found{};
  // The basic listing without short names, fetched in large blocks: the cheapest the system has.
  const HANDLE search = FindFirstFileExW((ExtendedForm(folder) + L"\\*").c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const fs::path::string_type name(found.cFileName);
    if (!wanted(name)) continue;
    ListedEntry entry;
    entry.name = name;
    entry.maybePlain = (found.dwFileAttributes & kNotPlainAttributes) == 0;
    entry.written = WrittenAt(found.ftLastWriteTime);
    if (!visit(entry)) break;
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// Without the extended prefix the file functions take MAX_PATH characters, the terminating NUL included (the
// program does not declare itself aware of long paths); with it, 32,767.
bool NamesAreCountedInBytes() { return IsWine(); }

bool PathFits(const fs::path& file) {
  const std::wstring& given = file.native();
  // A path with the extended prefix is taken as it is, at any length up to the limit (the system does not
  // make it whole; Wine refuses to for one longer than MAX_PATH).
  const bool extended = given.starts_with(kExtendedPrefix);
  std::error_code error;
  const fs::path whole = extended ? file : fs::absolute(file, error);
  if (error) return false;
  const std::wstring& text = whole.native();
  const std::size_t longest = extended ? kLongestExtendedPath : MAX_PATH - 1;
  if (text.size() > longest) return false;
  for (const fs::path& name : whole) {
    const std::wstring& units = name.native();
    std::size_t length = units.size();
    if (NamesAreCountedInBytes()) {
      const int bytes = WideCharToMultiByte(CP_UTF8, 0, units.data(), static_cast<int>(units.size()), nullptr, 0,
                                            nullptr, nullptr);
      length = bytes > 0 ? static_cast<std::size_t>(bytes) : units.size();
    }
    if (length > kLongestName) return false;
  }
  return true;
}

std::uint64_t UnpredictableNumber() {
  unsigned int high = 0;
  unsigned int low = 0;
  // rand_s draws from the system's generator (RtlGenRandom), not from a seeded sequence.
  rand_s(&high);
  rand_s(&low);
  return (std::uint64_t{high} << 32) | low;
}

bool WriteAll(void* fileHandle, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(fileHandle, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace galemetr::platform_files
