/* A team of threads started once and given one job after another: the
 * fingerprint search runs a dozen short parallel loops per step, which
 * threads started anew for each would spend in the kernel.
 *
 * run(work) calls work(t) once for every share t in [0, shares) and returns
 * when all have returned; the caller's thread takes shares too.  A helper
 * that cannot be started (no memory for its stack) leaves its shares to the
 * others, so a team always finishes its work, if with fewer threads.  Not
 * reentrant: one job at a time, given by the thread that made the team. */
#ifndef STS_DATA_THREAD_TEAM_H
#define STS_DATA_THREAD_TEAM_H

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class thread_team {
 public:
  explicit thread_team(unsigned shares) : shares_(shares == 0 ? 1 : shares) {
    try {
      helpers_.reserve(shares_ - 1);
      for (unsigned t = 1; t < shares_; t++) helpers_.emplace_back([this] { serve(); });
    } catch (const std::exception &) {
      // Fewer helpers: their shares go to the threads there are.
    }
  }

  ~thread_team() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closing_ = true;
    }
    wake_.notify_all();
    for (std::thread &h : helpers_) h.join();
  }

  thread_team(const thread_team &) = delete;
  thread_team &operator=(const thread_team &) = delete;

  unsigned shares() const { return shares_; }

  template <typename Work>
  void run(Work work) {
    if (helpers_.empty()) {
      for (unsigned t = 0; t < shares_; t++) work(t);
      return;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = std::function<void(unsigned)>(work);
      next_share_.store(0);
      busy_ = helpers_.size();
      generation_++;
    }
    wake_.notify_all();
    take_shares();
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return busy_ == 0; });
    job_ = nullptr;
  }

 private:
  void take_shares() {
    for (unsigned t; (t = next_share_.fetch_add(1)) < shares_;) job_(t);
  }

  void serve() {
    unsigned long seen = 0;
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return closing_ || generation_ != seen; });
        if (closing_) return;
        seen = generation_;
      }
      take_shares();
      std::lock_guard<std::mutex> lock(mutex_);
      if (--busy_ == 0) done_.notify_one();
    }
  }

  const unsigned shares_;
  std::vector<std::thread> helpers_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::function<void(unsigned)> job_;  // set under mutex_ before a generation
  std::atomic<unsigned> next_share_{0};
  size_t busy_ = 0;               // helpers still on the current job
  unsigned long generation_ = 0;  // one more for every job
  bool closing_ = false;
};

#endif
