// The test program's replacement of the global operator new and delete that keeps the allocation count.
#include "allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

namespace galemetr::test {
namespace {

// Replaces the global operator new and delete for the whole test program, so that each allocation
// made through new adds one to a shared counter. Two helpers, one plain and one aligned, do the
// counting and return null on failure; the throwing forms turn that null into an exception, while
// the nothrow forms hand it on. Each delete form ends in free, which takes blocks from malloc and
// aligned_alloc alike. The counter is constant-initialized, so allocations made by static
// constructors elsewhere find it ready.
std::atomic<std::uint64_t> allocationCount{0};

void* CountedAllocate(std::size_t size) noexcept {
  // Counted before the attempt, so a failed allocation counts too. Relaxed order is enough: the
  // count publishes no other memory.
  allocationCount.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which the throwing forms would take for exhaustion.
  return std::malloc(size == 0 ? 1 : size);
}

void* CountedAllocateAligned(std::size_t size, std::align_val_t alignment) noexcept {
  allocationCount.fetch_add(1, std::memory_order_relaxed);
  const auto align = static_cast<std::size_t>(alignment);
  // aligned_alloc wants a size that is a multiple of the alignment.
  const std::size_t rounded = (size + align - 1) / align * align;
  // With alignment 64, 40 bytes become 64 and 100 become 128; a size of 0 stays 0 after rounding,
  // so one whole alignment unit is asked for instead.
  return std::aligned_alloc(align, rounded == 0 ? align : rounded);
}

// Kept apart from the counting helpers because they are noexcept: a throw inside them would end
// the program.
void* AllocateOrThrow(void* block) {
  if (block == nullptr) {
    throw std::bad_alloc();
  }
  return block;
}

}  // namespace

std::uint64_t AllocationCount() { return allocationCount.load(std::memory_order_relaxed); }

}  // namespace galemetr::test

// Every form is replaced, so that sanitizer runtimes never see a block of theirs freed here or the reverse.
using galemetr::test::AllocateOrThrow;
using galemetr::test::CountedAllocate;
using galemetr::test::CountedAllocateAligned;

void* operator new(std::size_t size) { return AllocateOrThrow(CountedAllocate(size)); }
void* operator new[](std::size_t size) { return AllocateOrThrow(CountedAllocate(size)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return CountedAllocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return CountedAllocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  return AllocateOrThrow(CountedAllocateAligned(size, alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return AllocateOrThrow(CountedAllocateAligned(size, alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return CountedAllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return CountedAllocateAligned(size, alignment);
}

// free needs neither size nor alignment, so the forms below ignore both; a null block is a no-op.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free(block); }

namespace {

// The no-allocation tests rely on the count moving; an allocation the compiler cannot drop must move it.
void* volatile keptBlock = nullptr;

TEST(AllocationCounter, CountsEveryFormOfNew) {
  const std::uint64_t before = galemetr::test::AllocationCount();
  keptBlock = new int(7);
  delete static_cast<int*>(keptBlock);
  keptBlock = new char[40];
  delete[] static_cast<char*>(keptBlock);
  keptBlock = ::operator new(64, std::align_val_t{64});
  ::operator delete(keptBlock, std::align_val_t{64});
  // One object, one array and one aligned block; the deletes add nothing.
  EXPECT_EQ(galemetr::test::AllocationCount() - before, 3u);
}

}  // namespace
