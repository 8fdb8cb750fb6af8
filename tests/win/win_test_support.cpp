// Helpers for the Windows tests: temp folders, files, and running the real program as a child process.
#include "tests/win/win_test_support.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace galemetr::test {

// The process id keeps runners working at the same time apart and the counter keeps one runner's
// folders apart: the second folder of process 1234 is galemetr-test-1234-2.
TempFolder::TempFolder() {
  static unsigned counter = 0;
  std::wstringstream name;
  name << L"galemetr-test-" << GetCurrentProcessId() << L"-" << ++counter;
  path_ = std::filesystem::temp_directory_path() / name.str();
  // Process ids are reused, and create_directories would accept a folder left by an earlier run
  // with its files still in it.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  // The overload with an error code does not throw for a file that cannot be deleted, which in a
  // destructor would end the runner.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// Binary mode keeps CR LF pairs as they are; an empty file gives an empty string, one that cannot
// be opened gives nothing.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::filesystem::path> ListFolder(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> entries;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) entries.push_back(entry.path().filename());
  return entries;
}

std::filesystem::path RunnerFolder() {
  wchar_t buffer[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  return std::filesystem::path(std::wstring(buffer, length)).parent_path();
}

namespace {

// The runner's environment block with the extra variables set, sorted as CreateProcess expects.
std::wstring BuildEnvironment(const std::vector<ChildEnvironment>& extra) {
  // Set on the runner itself just long enough to copy its block, so that Windows replaces a
  // variable of the same name.
  for (const auto& variable : extra) SetEnvironmentVariableW(variable.name.c_str(), variable.value.c_str());
  wchar_t* block = GetEnvironmentStringsW();
  std::wstring copy;
  // The block is a run of null-ended entries closed by an empty one, as in A=1\0B=2\0\0; the loop
  // stops at the empty one, so its null is added afterwards.
  for (const wchar_t* entry = block; *entry != L'\0'; entry += wcslen(entry) + 1) {
    copy.append(entry);
    copy.push_back(L'\0');
  }
  copy.push_back(L'\0');
  FreeEnvironmentStringsW(block);
  for (const auto& variable : extra) SetEnvironmentVariableW(variable.name.c_str(), nullptr);
  return copy;
}

}  // namespace

HANDLE StartProgram(const std::filesystem::path& exe, const std::vector<ChildEnvironment>& extra,
                    const std::optional<std::filesystem::path>& standardError, const std::wstring& arguments) {
  std::wstring environment = BuildEnvironment(extra);
  std::wstring commandLine = L"\"" + exe.wstring() + L"\"";
  if (!arguments.empty()) commandLine += L" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  HANDLE errorFile = INVALID_HANDLE_VALUE;
  if (standardError) {
    SECURITY_ATTRIBUTES inherited{sizeof(inherited), nullptr, TRUE};
    errorFile = CreateFileW(standardError->c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (errorFile == INVALID_HANDLE_VALUE) return nullptr;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdError = errorFile;
  }
  PROCESS_INFORMATION info{};
  // Handles are inherited only when there is an error file to pass on.
  const BOOL started = CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, standardError.has_value(),
                                      CREATE_UNICODE_ENVIRONMENT, environment.data(), nullptr, &startup, &info);
  // A started child holds its own inherited handle, so the runner's is closed whether or not the
  // start succeeded.
  if (errorFile != INVALID_HANDLE_VALUE) CloseHandle(errorFile);
  if (!started) return nullptr;
  CloseHandle(info.hThread);
  return info.hProcess;
}

// Takes over the handle and closes it on both paths, so the caller must not use it again.
std::optional<DWORD> WaitForExit(HANDLE process, DWORD timeoutMs) {
  if (WaitForSingleObject(process, timeoutMs) != WAIT_OBJECT_0) {
    TerminateProcess(process, 99);
    // TerminateProcess returns before the process is gone.
    WaitForSingleObject(process, 5000);
    CloseHandle(process);
    return std::nullopt;
  }
  DWORD status = 0;
  GetExitCodeProcess(process, &status);
  CloseHandle(process);
  return status;
}

}  // namespace galemetr::test
