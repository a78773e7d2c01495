#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace fenwright {

// What one call of a read-ahead fill did with its block.
enum class Filled {
  More,     // the block holds rows, and more may follow
  Last,     // the block holds the last rows (or says why reading stopped)
  Nothing,  // no block: the end was reached or reading failed before any row
};

// Blocks of rows read on a second thread while the caller works on the block it has.
// The worker calls `fill` until it says Last or Nothing, keeping at most `depth` blocks
// waiting; blocks the caller is done with are handed back to be filled again, so that a
// long query reuses a few buffers. Destroying the queue stops the worker after the
// block it is filling, if any.
template <typename Block>
class ReadAheadQueue {
 public:
  ReadAheadQueue(std::size_t depth, std::function<Filled(Block&)> fill)
      : depth_(depth), fill_(std::move(fill)), thread_([this] { Run(); }) {}
  ~ReadAheadQueue() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  ReadAheadQueue(const ReadAheadQueue&) = delete;
  ReadAheadQueue& operator=(const ReadAheadQueue&) = delete;

  // The next block in place of `current` (which goes back to be reused); false once the
  // worker has finished and every block was taken. Whatever the fill function wrote
  // outside the blocks before it finished can be read after a false.
  bool Take(Block& current) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !ready_.empty() || finished_; });
    if (ready_.empty()) return false;
    spare_.push_back(std::move(current));
    current = std::move(ready_.front());
    ready_.pop_front();
    lock.unlock();
    changed_.notify_all();
    return true;
  }

 private:
  void Run() {
    for (;;) {
      Block block;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stop_ || ready_.size() < depth_; });
        if (stop_) break;
        if (!spare_.empty()) {
          block = std::move(spare_.back());
          spare_.pop_back();
        }
      }
      const Filled filled = fill_(block);
      if (filled == Filled::Nothing) break;
      {
        std::lock_guard lock(mutex_);
        ready_.push_back(std::move(block));
      }
      changed_.notify_all();
      if (filled == Filled::Last) break;
    }
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    changed_.notify_all();
  }

  const std::size_t depth_;
  const std::function<Filled(Block&)> fill_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Block> ready_;
  std::vector<Block> spare_;
  bool stop_ = false;
  bool finished_ = false;
  std::thread thread_;  // last: starts once the rest is ready
};

}  // namespace fenwright
