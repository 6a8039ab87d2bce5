// Placeholder until the bench command lands.
#include "search/search.h"

int BenchCommand(int, char**) { return 1; }
