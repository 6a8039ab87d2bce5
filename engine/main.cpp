// Program entry: without arguments the UCI engine; "perft" and "bench" are
// developer modes outside the protocol.
#include <cstdio>
#include <cstring>

#include "engine/modes.h"
#include "engine/uci.h"

int main(int argc, char** argv) {
  InitTables();
  if (argc < 2) {
    CommandLoop();
    return 0;
  }
  if (std::strcmp(argv[1], "perft") == 0) return PerftCommand(argc - 1, argv + 1);
  if (std::strcmp(argv[1], "bench") == 0) return BenchCommand(argc - 1, argv + 1);
  std::fprintf(stderr, "usage: %s [perft DEPTH [FEN] | bench [DEPTH [FEN_FILE]]]\n", argv[0]);
  return 2;
}
