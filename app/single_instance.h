// One copy of the program per session: a named mutex, and the message a second copy shows.
#pragma once

#include <windows.h>

namespace galemetr {

// Holds the session's single-instance mutex for as long as it lives.
class SingleInstanceLock {
 public:
  SingleInstanceLock();
  ~SingleInstanceLock();
  SingleInstanceLock(const SingleInstanceLock&) = delete;
  SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

  // False when another copy of the program holds the mutex. When the mutex cannot be made at all the copy
  // cannot tell and runs.
  bool IsFirstInstance() const { return first_; }

 private:
  HANDLE mutex_ = nullptr;
  bool first_ = true;
};

// "Gustvane GVT Already Active", captioned "Error", stop icon, OK only, no owner; returns when closed.
void ShowAlreadyActiveMessage();

}  // namespace galemetr
