// One copy of the program per session: a named mutex, and the message a second copy shows.
#include "app/single_instance.h"

#include "framework/error_box.h"

namespace galemetr {

namespace {

// True when this thread now owns the mutex; an abandoned mutex is owned from then on like any other.
bool TakeOwnership(HANDLE mutex) {
  const DWORD result = WaitForSingleObject(mutex, 0);
  return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

}  // namespace

SingleInstanceLock::SingleInstanceLock() {
  // Null when the name belongs to another kind of object (ERROR_INVALID_HANDLE) or to a mutex whose security
  // refuses this program (ERROR_ACCESS_DENIED): either way this copy cannot hold the lock, so it must not run.
  mutex_ = CreateMutexW(nullptr, FALSE, kSingleInstanceMutexName);
  owned_ = mutex_ && TakeOwnership(mutex_);
}

SingleInstanceLock::~SingleInstanceLock() {
  if (!mutex_) return;
  if (owned_) ReleaseMutex(mutex_);
  CloseHandle(mutex_);
}

void ShowAlreadyActiveMessage() {
  ShowErrorBox(nullptr, L"Gustvane GVT Already Active", MB_OK | MB_ICONHAND);
}

}  // namespace galemetr
