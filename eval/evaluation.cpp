// Placeholder until the evaluation lands.
#include "eval/evaluation.h"

void InitEvalTables() {}
i32 Evaluate(const TBoard&, i32& danger) {
  danger = 0;
  return 0;
}
