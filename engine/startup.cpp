// Start-up of the tables and the command loop: the one reader of the input.
#include "core/bitboards.h"
#include "core/tables.h"
#include "engine/options.h"
#include "engine/uci.h"
#include "eval/evaluation.h"
#include "io/console.h"
#include "search/threads.h"
#include "store/tt.h"
#include "tree/history.h"
#include "tree/tree.h"

void InitTables() {
  InitBitBoards();
  InitAttackTables();
  InitHistoryTables();
  InitEvalTables();
  TTResize(i64(EngineOptions.Hash) << BucketsPerMiBShift);
  InitSearchTables();
  InitConsole();
}

namespace {

// The next line of the input, waiting for it as long as it takes (a
// blocking wait of the platform layer, no polling); false at the end of
// input.
bool NextLine(std::string& line) {
  for (;;) {
    const i32 n = InputAvailable();
    if (n > 0) {
      line = ReadLine(n);
      return true;
    }
    if (InputEnded()) return false;
    WaitForInput(-1);
  }
}

// Ends a running search as "stop" does and waits for its answer; with quit
// set a ponder or infinite search that waits for the GUI ends too.
void StopSearch(bool quit) {
  TSearchShared& shared = SearchThreads.Shared();
  if (quit) shared.Signal(shared.Quit);
  shared.Signal(shared.Stop);
  SearchThreads.WaitForSearch();
}

}  // namespace

bool DuringSearch(const std::string& line) {
  TSearchShared& shared = SearchThreads.Shared();
  if (line == "isready") {
    WriteLine("readyok");  // a GUI may ask at any time; silence looks like a hung engine
  } else if (line == "stop") {
    // The lines after "stop" are commands of their own: they wait for its
    // "bestmove" and then run.
    StopSearch(false);
  } else if (line == "ponderhit") {
    shared.Signal(shared.PonderHit);
  } else if (line == "quit") {
    // The search stops, writes its answer, and the program ends: a GUI that
    // quits during an analysis waits for the engine to go.
    StopSearch(true);
    return false;
  }
  // Any other line during a search is dropped.
  return true;
}

void CommandLoop() {
  // The position of the session lives as long as the loop; it starts as
  // the start position, so no command ever reads an unset record.
  static TBoard board;
  SetPosition(StartFen, board);
  std::string line;
  while (NextLine(line)) {
    if (SearchThreads.Searching()) {
      if (!DuringSearch(line)) return;
      continue;
    }
    if (line == "quit") return;
    if (line.empty()) continue;
    HandleCommand(line, board);
  }
  // A GUI that closed the pipe leaves no orphan engine behind: a search
  // still running stops and answers first.
  if (SearchThreads.Searching()) StopSearch(true);
}
