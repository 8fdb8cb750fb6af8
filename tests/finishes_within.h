// Runs a call on a thread of its own, so that one that never ends (a read of a device or a FIFO) fails a test by
// name instead of holding the runner until its time-out. Shared by the native and the Windows tests.
#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <thread>

namespace galemetr::test {

// The call's result, or nothing when it has not ended within `limit` (it is then left running, detached: what it
// uses must outlive the test, as a static does).
template <typename Call>
auto FinishesWithin(std::chrono::seconds limit, Call call) -> std::optional<decltype(call())> {
  using Result = decltype(call());
  auto running = std::make_shared<std::promise<Result>>();
  std::future<Result> result = running->get_future();
  std::thread([running, call] { running->set_value(call()); }).detach();
  if (result.wait_for(limit) != std::future_status::ready) return std::nullopt;
  return result.get();
}

}  // namespace galemetr::test
