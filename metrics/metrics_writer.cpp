// The metrics file written on a thread of its own: the window's thread hands over each sample's text and goes on.
#include "metrics/metrics_writer.h"

namespace galemetr {

MetricsWriter::MetricsWriter(MetricsFile& file, std::size_t capacity) : file_(file) {
  handed_.reserve(capacity);
  writing_.reserve(capacity);
  thread_ = std::thread([this] { Run(); });
}

MetricsWriter::~MetricsWriter() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_one();
  thread_.join();
}

void MetricsWriter::Hand(std::string_view text) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    handed_.assign(text);  // within the reserved capacity: no allocation
    fresh_ = true;
  }
  changed_.notify_one();
}

void MetricsWriter::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return fresh_ || stopping_; });
    if (stopping_) return;
    WriteLatest(lock);
  }
}

void MetricsWriter::WriteLatest(std::unique_lock<std::mutex>& lock) {
  // The buffers change places: the handed text becomes the thread's own, and nothing is copied or allocated.
  writing_.swap(handed_);
  fresh_ = false;
  for (;;) {
    lock.unlock();
    const MetricsFile::Outcome outcome = file_.TryPublish(writing_);
    lock.lock();
    if (outcome != MetricsFile::Outcome::HeldOpen) return;
    changed_.wait_for(lock, kHeldRetryPause, [this] { return fresh_ || stopping_; });
    if (stopping_) return;
    if (fresh_) {
      // Held for a whole sample: said once, and the newer text is written instead.
      lock.unlock();
      file_.SayHeldOpen();
      lock.lock();
      return;
    }
  }
}

}  // namespace galemetr
