// The metrics file written on a thread of its own: the window's thread hands over each sample's text and goes on,
// and a reader that holds the file open never makes it wait.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "metrics/metrics_file.h"

namespace galemetr {

// How soon the writer tries again while a reader holds the file (windows_exporter holds it for the moment of a
// read): often enough to land between reads, rarely enough to cost nothing.
inline constexpr std::chrono::milliseconds kHeldRetryPause{2};

class MetricsWriter {
 public:
  // Texts up to `capacity` bytes are handed over without allocating.
  MetricsWriter(MetricsFile& file, std::size_t capacity);
  // Stops the thread (a text not yet written is dropped); the file itself is the MetricsFile's to remove.
  ~MetricsWriter();
  MetricsWriter(const MetricsWriter&) = delete;
  MetricsWriter& operator=(const MetricsWriter&) = delete;

  // The latest sample's whole text: written as soon as the thread can, in place of any older text not yet
  // written. While a reader holds the file, the thread tries again every kHeldRetryPause until the reader lets
  // go or a newer text comes (then it says so once, and writes the newer one).
  void Hand(std::string_view text);

 private:
  void Run();
  // Tries `writing_` until it is published or given up; called and returning with `lock` held.
  void WriteLatest(std::unique_lock<std::mutex>& lock);

  MetricsFile& file_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string handed_;   // the latest text handed over (under mutex_)
  bool fresh_ = false;   // handed_ holds a text not yet taken (under mutex_)
  bool stopping_ = false;
  std::string writing_;  // the text the thread is writing, its own
  std::thread thread_;   // last: it starts once everything above is made
};

}  // namespace galemetr
