// Node counting: the main worker's looks at the clock, the node limit and
// "ponderhit"; the helpers' share of the node total.
#include "io/console.h"
#include "tree/tree.h"

bool ClockEndsSearch(TWorker& w, u32 now) {
  if (w.InFirstIteration) return false;
  const u32 elapsed = now - w.Plan->StartTime;
  bool stop = elapsed >= w.Clock.Budget;
  if (elapsed >= w.Plan->MoveTimeLimit) {
    stop = true;
    w.Clock.LimitStop = true;
  }
  return stop;
}

namespace {

// "ponderhit": from now on the clock's allowances are in force, measured
// from the start of the search, so the time spent pondering counts.
void TakePonderHit(TWorker& w) {
  if (w.Clock.PonderHitTaken || !w.Shared->PonderHit.load(std::memory_order_relaxed)) return;
  w.Clock.PonderHitTaken = true;
  w.Clock.Budget = w.Plan->ClockBudget;
  w.Clock.Max = w.Plan->ClockMax;
  w.Clock.Base = w.Clock.Budget;
}

}  // namespace

void PublishDeadline(TWorker& w) {
  u32 deadline = NoTimeLimit;
  if (!w.InFirstIteration && !w.Plan->FixedDepth)
    deadline = w.Clock.Budget < w.Plan->MoveTimeLimit ? w.Clock.Budget : w.Plan->MoveTimeLimit;
  w.Shared->Deadline.store(deadline, std::memory_order_relaxed);
}

void ArmNodeLimit(TWorker& w) {
  const u64 limit = w.Plan->NodeLimit;
  if (limit == 0 || w.InFirstIteration) return;
  const u64 nodes = NodesOfAllWorkers(w);
  if (nodes >= limit) {
    w.Shared->Stop.store(true, std::memory_order_relaxed);
    w.Clock.LimitStop = true;
    return;
  }
  // With helpers counting too, the main worker looks again after its share
  // of what is left; alone it stops on the very node.
  u64 left = limit - nodes;
  const int workers = w.Plan->Workers;
  if (workers > 1) left = left / u64(workers) + 1;
  if (left < u64(w.PollCountdown)) w.PollCountdown = i32(left);
}

void PollOrRearm(TWorker& w) {
  if (!w.IsMain()) {
    w.Shared->HelperNodes.fetch_add(w.Nodes - w.PublishedNodes, std::memory_order_relaxed);
    w.PublishedNodes = w.Nodes;
    w.PollCountdown = PollInterval;
    if (TickCount() - w.Plan->StartTime >= w.Shared->Deadline.load(std::memory_order_relaxed))
      w.Shared->Stop.store(true, std::memory_order_relaxed);
    return;
  }
  TSearchShared& shared = *w.Shared;
  const bool wasStopped = shared.Stop.load(std::memory_order_relaxed);
  if (!w.Plan->FixedDepth) {
    // "ponderhit" first: a clock already spent by the pondering ends the
    // search at this very look.
    TakePonderHit(w);
    if (ClockEndsSearch(w, TickCount())) shared.Stop.store(true, std::memory_order_relaxed);
    PublishDeadline(w);
    w.PollCountdown = PollInterval;
  } else {
    w.PollCountdown = 50000;  // nothing to look at: come back rarely
  }
  ArmNodeLimit(w);
  if (shared.Stop.load(std::memory_order_relaxed) && !wasStopped) w.Clock.NodesAtStop = NodesOfAllWorkers(w);
}
