// The plan of a search, made once from the "go" command and the options.
#pragma once

#include "board/board.h"
#include "search/engine_options.h"
#include "tree/plan.h"

// The allowances, limits and settings one "go" asks for: the clock's rules,
// the waits of "infinite" and "ponder", or no time limit at all. workers
// is the number of threads that will search.
TSearchPlan PlanFor(const TSearchLimits& limits, const TBoard& board, const TEngineOptions& options, int workers);
// A fixed-depth search of the given iterations (tests, bench): no clock, no
// limit, the options at their defaults.
TSearchPlan FixedDepthPlanFor(int iterations, int workers);
