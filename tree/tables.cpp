// Start-up of the search: the tables that stay constant for the program's life.
#include "tree/tree.h"

#include "tree/selectivity.h"

void InitSearchTables() { InitReductionTables(); }
