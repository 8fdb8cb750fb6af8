// One copy of the program per session: a named mutex, and the message a second copy shows.
#pragma once

#include <windows.h>

namespace galemetr {

// Local\: one copy per logged-on session, as the previous-instance handle gave one per Windows session.
inline constexpr wchar_t kSingleInstanceMutexName[] = L"Local\\Gustvane.GaleMetr.SingleInstance";

// Owns the session's single-instance mutex for as long as it lives. Ownership, not the name's existence,
// decides: an object of that name that is no mutex, a mutex this program may not open, and a mutex another
// thread owns all count as another copy running, so nothing of that name lets two copies run. A mutex of that
// name that nobody owns (left by a process that only opened it, or abandoned by a copy that died) is taken.
class SingleInstanceLock {
 public:
  SingleInstanceLock();
  ~SingleInstanceLock();
  SingleInstanceLock(const SingleInstanceLock&) = delete;
  SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

  // False when the mutex could not be made, opened or owned. A mutex is owned per thread, so the lock must be
  // made and destroyed on the same thread; a second lock on that thread would own it again.
  bool IsFirstInstance() const { return owned_; }

 private:
  HANDLE mutex_ = nullptr;
  bool owned_ = false;
};

// "Gustvane GVT Already Active", captioned "Error", stop icon, OK only, no owner; returns when closed.
void ShowAlreadyActiveMessage();

}  // namespace galemetr
