// What Win32 cannot make under Wine, made with the host's own programs: symbolic links, second names and FIFOs.
#pragma once

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace galemetr::test {

// Runs one of the host's own programs (Wine starts a program that is no Windows program natively) in `folder`,
// and waits (at most 5 s) until `done` holds.
inline bool RunOnHost(const std::filesystem::path& folder, const std::wstring& program, const std::wstring& arguments,
               const std::function<bool()>& done) {
  std::wstring command = program + L" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const std::wstring exe = L"Z:" + program;
  if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                      &process)) {
    return false;
  }
  // Wine gives no handle of a host process to wait on: wait for its work instead.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done() && std::chrono::steady_clock::now() < giveUp) Sleep(20);
  return done();
}

inline bool IsMissing(const std::filesystem::path& file) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(file.c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) FindClose(search);
  return search == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND;
}

// What Win32 cannot make under Wine, made with the host's own programs in a folder: symbolic links, second names
// and FIFOs. They are removed the host's way too, before the folder goes: under Wine, removing a link through
// Win32 removes what it leads to.
class HostFiles {
 public:
  explicit HostFiles(std::filesystem::path folder) : folder_(std::move(folder)) {}
  ~HostFiles() {
    std::wstring names;
    for (const std::wstring& name : made_) names += L" " + name;
    if (!made_.empty()) {
      RunOnHost(folder_, L"/bin/rm", L"-f" + names, [this] {
        return std::all_of(made_.begin(), made_.end(),
                           [this](const std::wstring& name) { return IsMissing(folder_ / name); });
      });
    }
  }
  HostFiles(const HostFiles&) = delete;
  HostFiles& operator=(const HostFiles&) = delete;

  void Link(const std::wstring& target, const std::wstring& name) { Make(L"/bin/ln", L"-s " + target, name); }
  void SecondName(const std::wstring& file, const std::wstring& name) { Make(L"/bin/ln", file, name); }
  void Fifo(const std::wstring& name) { Make(L"/usr/bin/mkfifo", L"", name); }
  // A copy of a host file under a name Win32 cannot make (under Wine "com1.scn" opens the serial port).
  void Copy(const std::wstring& hostFile, const std::wstring& name) { Make(L"/bin/cp", hostFile, name); }
  // Removes one name the host's way (a link itself, never what it leads to).
  void Remove(const std::wstring& name) {
    const std::filesystem::path gone = folder_ / name;
    ASSERT_TRUE(RunOnHost(folder_, L"/bin/rm", L"-rf " + name, [&gone] { return IsMissing(gone); })) << name;
    made_.erase(std::remove(made_.begin(), made_.end(), name), made_.end());
  }

 private:
  void Make(const std::wstring& program, const std::wstring& arguments, const std::wstring& name) {
    made_.push_back(name);
    const std::filesystem::path made = folder_ / name;
    ASSERT_TRUE(RunOnHost(folder_, program, arguments + L" " + name, [&made] { return !IsMissing(made); })) << name;
  }

  std::filesystem::path folder_;
  std::vector<std::wstring> made_;
};

}  // namespace galemetr::test
