// Placeholder until the history tables land.
#include "search/history.h"

i32 DepthSquared[129];
void InitHistoryTables() {
  for (int i = 0; i <= 128; i++) DepthSquared[i] = i * i;
}
