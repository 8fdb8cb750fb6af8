// Helpers for the Windows tests: temp folders, files, and running the real program as a child process.
#pragma once

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace galemetr::test {

// A fresh empty folder under the Windows temp folder, removed with everything in it at the end of its scope.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::optional<std::string> ReadFileBytes(const std::filesystem::path& file);
std::vector<std::filesystem::path> ListFolder(const std::filesystem::path& folder);

// The folder the test runner sits in; galemetr.exe is built beside it.
std::filesystem::path RunnerFolder();

struct ChildEnvironment {
  std::wstring name;
  std::wstring value;
};

// Starts a program with the runner's environment plus the given variables, its standard error going to the file
// when one is named (made afresh), the arguments after its name; returns its process handle.
HANDLE StartProgram(const std::filesystem::path& exe, const std::vector<ChildEnvironment>& extra,
                    const std::optional<std::filesystem::path>& standardError = std::nullopt,
                    const std::wstring& arguments = L"");
// Waits at most timeoutMs for the process to end; returns its exit status, or nothing when it is still running
// (it is then terminated).
std::optional<DWORD> WaitForExit(HANDLE process, DWORD timeoutMs);

}  // namespace galemetr::test
