// Start-up of the search: the tables that stay constant for the program's life.
#include "search/search.h"

#include "search/selectivity.h"

void InitSearchTables() { InitReductionTables(); }
