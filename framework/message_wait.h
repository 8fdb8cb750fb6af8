// The message loop's wait when the queue is empty.
#pragma once

#include <windows.h>

namespace galemetr {

// Built with GALEMETR_POLLING_LOOP the loop never waits: the literal polling loop, kept for the CPU benchmark
// that compares both builds.
#ifdef GALEMETR_POLLING_LOOP
inline constexpr bool kPollingMessageLoop = true;
#else
inline constexpr bool kPollingMessageLoop = false;
#endif

// Returns when input arrives in the thread's queue or the timeout (milliseconds, or INFINITE) has passed.
void WaitForInputOrTimeout(DWORD timeoutMs);

}  // namespace galemetr
