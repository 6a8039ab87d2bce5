// The helper threads: started by the Threads option, asleep between searches.
#include "search/threads.h"

#include <new>
#include <system_error>

#include "io/console.h"
#include "search/search.h"

TSearchThreads SearchThreads;

TSearchThreads::TSearchThreads() : main_(std::make_unique<TWorker>()) {}

TSearchThreads::~TSearchThreads() {
  if (searcher_.joinable()) {
    WaitForSearch();
    {
      std::lock_guard<std::mutex> lock(searchMutex_);
      searcherQuit_ = true;
    }
    searchWake_.notify_all();
    searcher_.join();
  }
  EndHelpers();
}

void TSearchThreads::EndHelpers() {
  // A helper handed a search it has not yet begun must still take its
  // part (the stop flag ends it at once), or the count of running ones
  // would never come down.
  WaitForHelpers();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  for (auto& h : helpers_)
    if (h->Thread.joinable()) h->Thread.join();
  helpers_.clear();
  std::lock_guard<std::mutex> lock(mutex_);
  quit_ = false;
}

int TSearchThreads::Resize(int count) {
  if (count < 1) count = 1;
  if (count > MaxSearchThreads) count = MaxSearchThreads;
  if (count == Count()) return count;
  // The helpers start afresh: fewer is a matter of ending some, but the
  // simplest rule that leaves no thread half set up is to end them all.
  EndHelpers();
  for (int id = 1; id < count; id++) {
    std::unique_ptr<THelper> h(new (std::nothrow) THelper);
    if (h == nullptr) break;
    h->Worker.reset(new (std::nothrow) TWorker);
    if (h->Worker == nullptr || !h->Worker->Caches.Allocate()) break;
    h->Worker->Id = id;
    u64 seen;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      seen = generation_;
    }
    try {
      h->Thread = std::thread(&TSearchThreads::HelperLoop, this, h.get(), seen);
    } catch (const std::system_error&) {
      break;
    }
    helpers_.push_back(std::move(h));
  }
  return Count();
}

void TSearchThreads::HelperLoop(THelper* helper, u64 seen) {
  TWorker& w = *helper->Worker;
  w.Caches.Bind();
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return quit_ || generation_ != seen; });
    if (quit_) return;
    seen = generation_;
    const int iterations = iterations_;
    lock.unlock();
    HelperSearch(w, iterations);
    lock.lock();
    if (--running_ == 0) done_.notify_all();
  }
}

void TSearchThreads::ClearFlags() {
  shared_.Stop.store(false);
  shared_.PonderHit.store(false);
  shared_.Quit.store(false);
}

void TSearchThreads::BeginSearch(TWorker& main, const TSearchPlan& plan, bool clearFlags) {
  WaitForHelpers();
  plan_ = plan;
  if (clearFlags) ClearFlags();
  shared_.HelperNodes.store(0);
  shared_.Deadline.store(NoTimeLimit);
  main.Plan = &plan_;
  main.Shared = &shared_;
}

void TSearchThreads::StartHelpers(const TWorker& main, int iterations) {
  if (helpers_.empty()) return;
  WaitForHelpers();
  // The helpers sleep until the lock below hands them the search, so what
  // is written into their workers here is theirs to read.
  for (auto& h : helpers_) {
    TWorker& w = *h->Worker;
    w.Board = main.Board;
    CopyMoves(main.RootMoves, w.RootMoves);
    w.Plan = &plan_;
    w.Shared = &shared_;
    w.PublishedNodes = 0;
    std::lock_guard<std::mutex> lock(w.FinishedLock);
    w.Finished = {0, -MateScore};
    w.FinishedLine.Count = 0;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    iterations_ = iterations;
    running_ = int(helpers_.size());
    generation_++;
  }
  wake_.notify_all();
}

void TSearchThreads::WaitForHelpers() {
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [&] { return running_ == 0; });
}

void TSearchThreads::StartSearch(const TSearchPlan& plan, void (*answer)(TWorker& main)) {
  WaitForSearch();
  // Cleared here, before the command loop can hear "stop" or "ponderhit"
  // for this search; the helpers of the last one must have seen its stop.
  WaitForHelpers();
  ClearFlags();
  std::unique_lock<std::mutex> lock(searchMutex_);
  if (!searcher_.joinable()) {
    try {
      // The main worker evaluates with the command thread's caches, which
      // the command thread leaves alone while a search runs.
      searcher_ = std::thread(&TSearchThreads::SearcherLoop, this, BoundCaches());
    } catch (const std::system_error&) {
      // No thread to be had: the search runs here, deaf to the input until
      // it ends, which is better than no answer at all.
      lock.unlock();
      Think(*main_, plan);
      answer(*main_);
      return;
    }
  }
  searchPlan_ = plan;
  answer_ = answer;
  searchPending_ = searching_ = busy_ = true;
  lock.unlock();
  searchWake_.notify_all();
}

void TSearchThreads::SearcherLoop(TCacheView caches) {
  BindCaches(caches);
  std::unique_lock<std::mutex> lock(searchMutex_);
  for (;;) {
    searchWake_.wait(lock, [&] { return searcherQuit_ || searchPending_; });
    if (searcherQuit_) return;
    searchPending_ = false;
    lock.unlock();
    Think(*main_, searchPlan_, false);
    {
      // Held from before the search stops counting as running until its
      // answer is out, so whatever the command loop writes after it
      // learns of the end comes after "bestmove".
      TOutputLock output;
      {
        std::lock_guard<std::mutex> state(searchMutex_);
        searching_ = false;
      }
      answer_(*main_);
    }
    lock.lock();
    busy_ = false;
    searchDone_.notify_all();
  }
}

bool TSearchThreads::Searching() const {
  std::lock_guard<std::mutex> lock(searchMutex_);
  return searching_;
}

void TSearchThreads::WaitForSearch() {
  std::unique_lock<std::mutex> lock(searchMutex_);
  searchDone_.wait(lock, [&] { return !busy_; });
}
