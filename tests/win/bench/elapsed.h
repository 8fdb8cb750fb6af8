// The time between two readings of the performance counter, for the benchmarks that print what a call costs.
#pragma once

#include <windows.h>

namespace galemetr {

inline double Microseconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) * 1e6 / static_cast<double>(frequency.QuadPart);
}

}  // namespace galemetr
