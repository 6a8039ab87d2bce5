// The helper threads: started by the Threads option, asleep between searches.
#include "search/threads.h"

#include <new>
#include <system_error>

#include "search/search.h"

TSearchThreads SearchThreads;

TSearchThreads::TSearchThreads() : main_(std::make_unique<TWorker>()) {}

TSearchThreads::~TSearchThreads() { EndHelpers(); }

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

void TSearchThreads::StartHelpers(const TWorker& main, int iterations) {
  if (helpers_.empty()) return;
  WaitForHelpers();
  // The helpers sleep until the lock below hands them the search, so what
  // is written into their workers here is theirs to read.
  for (auto& h : helpers_) {
    TWorker& w = *h->Worker;
    w.Board = main.Board;
    w.RootList = main.RootList;
    w.PublishedNodes.store(0, std::memory_order_relaxed);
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

u64 TSearchThreads::HelperNodes() const {
  u64 sum = 0;
  for (const auto& h : helpers_) sum += h->Worker->PublishedNodes.load(std::memory_order_relaxed);
  return sum;
}

u64 NodesOfAllWorkers(const TWorker& main) { return main.Nodes + SearchThreads.HelperNodes(); }
