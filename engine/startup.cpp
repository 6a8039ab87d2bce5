// Start-up of the tables and the command loop.
#include "core/bitboards.h"
#include "io/console.h"
#include "search/timecontrol.h"
#include "engine/uci.h"
#include "eval/evaluation.h"
#include "core/tables.h"
#include "search/history.h"
#include "search/search.h"
#include "search/tt.h"

void InitTables() {
  InitBitBoards();
  InitAttackTables();
  InitHistoryTables();
  InitEvalTables();
  TTResize(DefaultBuckets);
  InitSearchTables();
  InitConsole();
}

void CommandLoop() {
  // The position of the session lives as long as the loop; it starts as
  // the start position, so no command ever reads an unset record.
  static TBoard board;
  SetPosition(StartFen, board);
  for (;;) {
    const int n = InputAvailable();
    if (n == 0) {
      // A GUI that closed the pipe leaves no orphan engine behind.
      if (InputEnded()) return;
      WaitForInput(50);
      continue;
    }
    const std::string line = ReadLine(n);
    if (line == "quit") return;
    if (line.empty()) continue;
    HandleCommand(line, board);
    // A "quit" read by a search has stopped it, and its answer is written.
    if (SearchControl.QuitRead) return;
  }
}
