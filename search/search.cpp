// Placeholder until the search lands.
#include "search/search.h"

void InitSearchTables() {}
void Think(TBoard&, THistory&, TPvLine& best, int) { best.Count = 0; }
int Quiesce(TBoard&, int, int, int, int, TPvLine& variation) {
  variation.Count = 0;
  return 0;
}
