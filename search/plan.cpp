// The plan of a search, worked out before it starts.
#include "search/plan.h"

#include "search/timecontrol.h"
#include "store/tablebase.h"

namespace {

TTbProbes ProbesFor(const TEngineOptions& options) {
  TTbProbes probes;
  probes.Pieces = TbLargest() < options.SyzygyProbeLimit ? TbLargest() : options.SyzygyProbeLimit;
  probes.Depth = 2 * options.SyzygyProbeDepth;
  probes.Rule50 = options.Syzygy50MoveRule;
  return probes;
}

}  // namespace

TSearchPlan PlanFor(const TSearchLimits& limits, const TBoard& board, const TEngineOptions& options, int workers) {
  TSearchPlan plan;
  plan.Limits = limits;
  plan.FixedDepth = false;
  plan.Workers = workers;
  plan.MultiPv = options.MultiPv;
  plan.ShowWdl = options.ShowWdl;
  plan.Tb = ProbesFor(options);
  plan.Iterations = limits.Depth < 1 ? MaxIterations : (limits.Depth > MaxIterations ? MaxIterations : limits.Depth);
  if (limits.ZeroLimit) plan.Iterations = 1;
  const u32 reserve = u32(options.MoveOverhead);
  plan.NodeLimit = limits.Nodes;
  plan.MoveTimeLimit = limits.MoveTime > 0 ? MoveTimeAllowance(limits.MoveTime, reserve) : NoTimeLimit;
  if (limits.Infinite || (!limits.HasClock && !limits.HasSearchLimit() && !limits.Ponder)) {
    // "go infinite", and "go" with nothing to end it.
    plan.Budget = plan.Max = plan.ClockBudget = plan.ClockMax = InfiniteAllowance;
    return plan;
  }
  if (limits.HasClock || !limits.HasSearchLimit()) {
    const TAllowances a =
        ClockAllowances(board, limits.WTime, limits.BTime, limits.WInc, limits.BInc, limits.MovesToGo, reserve);
    plan.ClockBudget = a.Budget;
    plan.ClockMax = a.Max;
  }
  // Only a depth, node, move-time or mate limit leaves no clock to keep.
  // A ponder search waits with the clock's allowances for "ponderhit".
  plan.Budget = limits.Ponder ? PonderAllowance : plan.ClockBudget;
  plan.Max = limits.Ponder ? PonderAllowance : plan.ClockMax;
  return plan;
}

TSearchPlan FixedDepthPlanFor(int iterations, int workers) {
  TSearchPlan plan;
  plan.Limits.Depth = iterations < 1 ? 1 : (iterations > MaxIterations ? MaxIterations : iterations);
  plan.Iterations = plan.Limits.Depth;
  plan.Workers = workers;
  plan.Tb = ProbesFor(TEngineOptions{});
  return plan;
}
