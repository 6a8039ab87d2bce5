// Placeholder until the transposition table lands.
#include "search/tt.h"

TTT TransTable = nullptr;
u32 TTBuckets = 0;
void TTResize(i64) {}
void TTClear(u32) {}
void TTNewSearch() {}
