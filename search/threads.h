// The search threads: the main worker, which runs a "go" on the search
// thread while the command loop goes on reading the input, and the helpers,
// each on a thread of its own that waits between searches. The pool owns
// the plan of the current search and the record its threads share.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "tree/worker.h"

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

  // What the threads of the current search share.
  TSearchShared& Shared() { return shared_; }

  // Makes plan the current search's and points the main worker at it and
  // at the shared record, clearing its flags when asked (a search started
  // by StartSearch has them cleared before it begins). Waits first for the
  // helpers of the last search.
  void BeginSearch(TWorker& main, const TSearchPlan& plan, bool clearFlags);
  // Hands every helper a copy of the main worker's position and root moves
  // and lets them search until the stop flag (or iterations) ends them.
  void StartHelpers(const TWorker& main, int iterations);
  // Returns once every helper has left its search. The main worker does not
  // wait for them when it answers: a helper the system has not scheduled
  // yet must not hold up "bestmove". Whatever changes what the helpers read
  // (the next search, the table, the thread count) waits first.
  void WaitForHelpers();

  // Runs the search of plan with the main worker on the search thread and
  // returns at once. When it is done, answer(main) runs there with the
  // output held, and from the moment it starts the pool no longer counts
  // as searching: a line read after "bestmove" is a command of its own.
  void StartSearch(const TSearchPlan& plan, void (*answer)(TWorker& main));
  // Whether a search started by StartSearch has not yet answered.
  bool Searching() const;
  // Returns once the search thread has answered and is idle.
  void WaitForSearch();

 private:
  struct THelper {
    std::unique_ptr<TWorker> Worker;
    std::thread Thread;
  };
  void HelperLoop(THelper* helper, u64 seen);
  void SearcherLoop(TCacheView caches);
  void EndHelpers();
  void ClearFlags();

  std::unique_ptr<TWorker> main_;
  std::vector<std::unique_ptr<THelper>> helpers_;
  TSearchPlan plan_;
  TSearchShared shared_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  u64 generation_ = 0;  // one more for every search the helpers are given
  int running_ = 0;     // helpers still inside the current search
  int iterations_ = 0;
  bool quit_ = false;

  // The search thread, started with the first "go".
  std::thread searcher_;
  mutable std::mutex searchMutex_;
  std::condition_variable searchWake_, searchDone_;
  TSearchPlan searchPlan_;
  void (*answer_)(TWorker&) = nullptr;
  bool searchPending_ = false;  // handed to the search thread, not yet begun
  bool searching_ = false;      // not yet answered
  bool busy_ = false;           // the search thread has not yet gone idle
  bool searcherQuit_ = false;
};

extern TSearchThreads SearchThreads;
