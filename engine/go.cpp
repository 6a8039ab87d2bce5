// The search command and the two diagnostics that print what the engine
// thinks of the current position.
#include <cstdio>
#include <string>

#include "board/move.h"
#include "engine/console.h"
#include "engine/legalmoves.h"
#include "engine/timecontrol.h"
#include "engine/uci.h"
#include "eval/evaluation.h"
#include "search/search.h"

namespace {

bool Contains(const std::string& s, const char* literal) { return s.find(literal) != std::string::npos; }

void SetAllowances(const std::string& line, const TBoard& board) {
  TTimeControl& control = SearchControl;
  if (Contains(line, "infinite")) {
    // The saved allowances stay as the last timed "go" left them.
    control.TimeBudget = InfiniteAllowance;
    control.TimeMax = InfiniteAllowance;
    return;
  }
  SetTimeBudget(board, IntAfter(line, "wtime"), IntAfter(line, "btime"), IntAfter(line, "winc"),
                IntAfter(line, "binc"), IntAfter(line, "movestogo"));
  control.SavedBudget = control.TimeBudget;
  control.SavedMax = control.TimeMax;
  if (Contains(line, "ponder") || Contains(line, "Ponder")) {
    // The clock allowances wait in the saved fields for "ponderhit".
    control.TimeBudget = PonderAllowance;
    control.TimeMax = PonderAllowance;
  }
}

// A root without legal moves leaves the best line of an earlier search in
// the record; only a first move that is legal here is reported, and the
// null move "0000" otherwise, so a GUI never receives an impossible move.
std::string BestMoveText(TBoard& board, const TPvLine& pv) {
  if (pv.Count < 1 || !IsLegalMove(board, pv.Moves[1])) return "0000";
  std::string text = MoveToText(pv.Moves[1]);
  if (pv.Count >= 2 && SearchControl.PonderOn) text += " ponder " + MoveToText(pv.Moves[2]);
  return text;
}

}  // namespace

void GoCommand(const std::string& line, TBoard& board, THistory& history, TPvLine& pv) {
  SetAllowances(line, board);
  Think(board, history, pv);
  WriteLine("bestmove " + BestMoveText(board, pv));
}

void EvalCommand(const TBoard& board) {
  i32 danger = 0;
  const i32 score = Evaluate(board, danger);
  WriteLine("Score = " + std::to_string(score));
}

void FvCommand(TBoard& board, TPvLine& pv) {
  SearchControl.PollCountdown = 50000;
  // A finished "go" leaves Stop set, and a quiescence search that starts
  // with it set returns 0 at once.
  SearchControl.Stop = false;
  const int score = Quiesce(board, 0, 1, 0, 1, pv);
  // The one reply that goes through buffered standard output, ended by
  // CR LF; the flush keeps it in order with the unbuffered protocol lines.
  std::printf("%d\r\n", score);
  std::fflush(stdout);
}
