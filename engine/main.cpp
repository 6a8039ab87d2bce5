// Program entry: without arguments the UCI engine; "perft", "bench" and
// "eval" are developer modes outside the protocol.
#include <cstdio>
#include <cstring>

#include "engine/modes.h"
#include "engine/uci.h"

namespace {

void WriteUsage(FILE* to, const char* program) {
  std::fprintf(to,
               "usage: %s                         the UCI engine (commands on standard input)\n"
               "       %s perft DEPTH [FEN]       count the move sequences of DEPTH plies\n"
               "       %s bench [DEPTH [FEN_FILE]]  fixed-depth searches and the node signature\n"
               "       %s eval [FEN]              the evaluation, term by term\n"
               "       %s --help | -h             this text\n"
               "       %s --version               the engine's name and build\n",
               program, program, program, program, program, program);
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// A table the machine cannot give must come back as a failed allocation,
// which the engine answers with a smaller table, not end the program.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

int main(int argc, char** argv) {
  const char* program = argc > 0 ? argv[0] : "Vexal5";
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    WriteUsage(stdout, program);
    return 0;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s\n", EngineName().c_str());
    return 0;
  }
  InitTables();
  if (argc < 2) {
    CommandLoop();
    return 0;
  }
  if (std::strcmp(argv[1], "perft") == 0) return PerftCommand(argc - 1, argv + 1);
  if (std::strcmp(argv[1], "bench") == 0) return BenchCommand(argc - 1, argv + 1);
  if (std::strcmp(argv[1], "eval") == 0) return EvalTableCommand(argc - 1, argv + 1);
  WriteUsage(stderr, program);
  return 2;
}
