// One copy of the program per session: a named mutex, and the message a second copy shows.
#include "app/single_instance.h"

#include "framework/error_box.h"

namespace galemetr {

namespace {

// Local\: one copy per logged-on session, as the previous-instance handle gave one per Windows session.
constexpr wchar_t kMutexName[] = L"Local\\Gustvane.GaleMetr.SingleInstance";

}  // namespace

SingleInstanceLock::SingleInstanceLock() {
  mutex_ = CreateMutexW(nullptr, FALSE, kMutexName);
  // Read at once: the error code of a successful CreateMutexW says whether the mutex existed.
  const DWORD error = GetLastError();
  first_ = !(mutex_ && error == ERROR_ALREADY_EXISTS);
}

SingleInstanceLock::~SingleInstanceLock() {
  if (mutex_) CloseHandle(mutex_);
}

void ShowAlreadyActiveMessage() {
  ShowErrorBox(nullptr, L"Gustvane GVT Already Active", MB_OK | MB_ICONHAND);
}

}  // namespace galemetr
