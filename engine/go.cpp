// The search command and the two diagnostics that print what the engine
// thinks of the current position.
#include <string>

#include "board/attacks.h"
#include "board/move.h"
#include "io/console.h"
#include "movegen/legalmoves.h"
#include "search/timecontrol.h"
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

// Whether the second move of the line may follow the first one here.
bool PonderMoveFits(TBoard& board, Move best, Move reply) {
  const int us = board.SideToMove;
  TUndo undo;
  SaveState(board, undo);
  MakeMove(us, best, board, undo);
  board.InCheck = IsAttacked(us, board.KingSq[us ^ 1], board);
  const bool fits = IsLegalMove(board, reply);
  UnmakeMove(us, board, undo);
  return fits;
}

// The search leaves the best line of an earlier search in the record when
// the root has no move or is stopped before its first move is resolved, so
// the line is checked against the position before it is reported: "0000"
// when there is no legal move, the first legal move when the line does not
// fit, and a ponder move only when it is legal after the best one.
std::string BestMoveText(TBoard& board, const TPvLine& pv) {
  TMoveList legal;
  GenerateLegalMoves(board, legal);
  if (legal.Count == 0) return "0000";
  const bool lineFits = pv.Count >= 1 && IsLegalMove(board, pv.Moves[1]);
  if (!lineFits) return MoveToText(legal.Moves[1]);
  std::string text = MoveToText(pv.Moves[1]);
  if (pv.Count >= 2 && SearchControl.PonderOn && PonderMoveFits(board, pv.Moves[1], pv.Moves[2]))
    text += " ponder " + MoveToText(pv.Moves[2]);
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
  // The one reply ended by CR LF. It goes out as bytes like every other
  // line: a text-mode C stream on Windows would turn it into CR CR LF.
  const std::string text = std::to_string(score) + "\r\n";
  WriteRaw(text.data(), int(text.size()));
}
