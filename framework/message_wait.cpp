// The message loop's wait when the queue is empty.
#include "framework/message_wait.h"

namespace galemetr {

void WaitForInputOrTimeout(DWORD timeoutMs) {
  if constexpr (kPollingMessageLoop) return;
  // MWMO_INPUTAVAILABLE also wakes for input that a PeekMessage has already seen but left in the queue.
  MsgWaitForMultipleObjectsEx(0, nullptr, timeoutMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

}  // namespace galemetr
