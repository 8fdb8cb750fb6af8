// A count of every allocation through the global operator new, for tests that an operation allocates nothing.
#pragma once

#include <cstdint>

namespace galemetr::test {

// How many times any form of the global operator new has run in this test program so far. The count is
// always kept: take it before and after the operation under test and compare.
std::uint64_t AllocationCount();

}  // namespace galemetr::test
