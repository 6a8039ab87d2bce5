// The search threads: the main worker, which runs on the command thread,
// and the helpers, each on a thread of its own that waits between searches.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "search/worker.h"

// The largest Threads value: the 32-bit programs have too little address
// space for the caches and stacks of 256.
constexpr int MaxSearchThreads = sizeof(void*) == 8 ? 256 : 64;

class TSearchThreads {
 public:
  TSearchThreads();
  ~TSearchThreads();
  TSearchThreads(const TSearchThreads&) = delete;
  TSearchThreads& operator=(const TSearchThreads&) = delete;

  // Runs count workers in all (the main one included), starting or ending
  // helper threads; only between searches. Returns how many it could
  // start: a thread or its memory that cannot be had ends the growth there.
  int Resize(int count);
  // Workers in all, the main one included.
  int Count() const { return 1 + int(helpers_.size()); }
  TWorker& Main() { return *main_; }
  // Worker 0 is the main one.
  TWorker& Worker(int i) { return i == 0 ? *main_ : *helpers_[size_t(i - 1)]->Worker; }
  const TWorker& Worker(int i) const { return i == 0 ? *main_ : *helpers_[size_t(i - 1)]->Worker; }

  // Hands every helper a copy of the main worker's position and root list
  // and lets them search until the stop flag (or iterations) ends them.
  void StartHelpers(const TWorker& main, int iterations);
  // Returns once every helper has left its search. The main worker does not
  // wait for them when it answers: a helper the system has not scheduled
  // yet must not hold up "bestmove". Whatever changes what the helpers read
  // (the next search, the table, the thread count) waits first.
  void WaitForHelpers();
  // What the helpers have published of their node counts.
  u64 HelperNodes() const;

 private:
  struct THelper {
    std::unique_ptr<TWorker> Worker;
    std::thread Thread;
  };
  void HelperLoop(THelper* helper, u64 seen);
  void EndHelpers();

  std::unique_ptr<TWorker> main_;
  std::vector<std::unique_ptr<THelper>> helpers_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  u64 generation_ = 0;  // one more for every search the helpers are given
  int running_ = 0;     // helpers still inside the current search
  int iterations_ = 0;
  bool quit_ = false;
};

extern TSearchThreads SearchThreads;
