// The search command and the two diagnostics that print what the engine
// thinks of the current position.
#include <chrono>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/move.h"
#include "book/choice.h"
#include "io/console.h"
#include "movegen/legalmoves.h"
#include "engine/options.h"
#include "engine/uci.h"
#include "eval/evaluation.h"
#include "search/plan.h"
#include "search/search.h"
#include "search/strength.h"
#include "search/threads.h"

namespace {

bool IsGoKeyword(const std::string& w) {
  static const char* const Keywords[] = {"searchmoves", "ponder", "Ponder", "wtime", "btime",    "winc",
                                         "binc",        "movestogo", "depth", "nodes", "movetime", "mate",
                                         "infinite"};
  for (const char* k : Keywords)
    if (w == k) return true;
  return false;
}

// A clock value that is not a number reads as 0, as a missing one does.
i32 ClockValue(const std::vector<std::string>& words, size_t at) {
  i32 value = 0;
  if (at < words.size()) ParseInt32(words[at], value);
  return value;
}

// A limit's value; one that is missing, unreadable or not above 0 reads as
// 0 and marks the search as one that answers after its first iteration.
i32 LimitValue(const std::vector<std::string>& words, size_t at, TSearchLimits& limits) {
  const i32 value = ClockValue(words, at);
  if (value > 0) return value;
  limits.ZeroLimit = true;
  return 0;
}

// Whether the second move of the line may follow the first one here.
bool PonderMoveFits(TBoard& board, Move best, Move reply) {
  const int us = board.SideToMove;
  TUndo undo;
  SaveState(board, undo);
  PlayMove(board, best, undo);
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
  if (pv.Count >= 2 && EngineOptions.Ponder && PonderMoveFits(board, pv.Moves[1], pv.Moves[2]))
    text += " ponder " + MoveToText(pv.Moves[2]);
  return text;
}

// The clock's parameters, each read into its field of the limits.
struct TClockWord {
  const char* Word;
  i32 TSearchLimits::*Field;
};
constexpr TClockWord ClockWords[] = {{"wtime", &TSearchLimits::WTime},
                                     {"btime", &TSearchLimits::BTime},
                                     {"winc", &TSearchLimits::WInc},
                                     {"binc", &TSearchLimits::BInc},
                                     {"movestogo", &TSearchLimits::MovesToGo}};

// Reads a clock parameter at words[i]; false when the word is none.
bool ReadClockWord(const std::vector<std::string>& words, size_t i, TSearchLimits& limits) {
  for (const TClockWord& c : ClockWords)
    if (words[i] == c.Word) {
      limits.*c.Field = ClockValue(words, i + 1);
      limits.HasClock = true;
      return true;
    }
  return false;
}

// Answers "go" from the opening book when it is on and holds the position:
// one info line naming the move and its weight, then "bestmove". "go
// infinite" and "go ponder" search as usual, and Chess960 games never use
// the book (standard books hold none of their positions).
bool PlayFromBook(const TSearchLimits& limits, TBoard& board) {
  if (!EngineOptions.OwnBook || !OpeningBook.IsOpen() || limits.Infinite || limits.Ponder) return false;
  if (EngineOptions.Chess960) {
    static bool told = false;
    if (!told) WriteLine("info string the opening book is not used in Chess960 games");
    told = true;
    return false;
  }
  // Seeded from the clock once, so that games from one book vary.
  static u64 seed = u64(std::chrono::system_clock::now().time_since_epoch().count()) ^
                    u64(std::chrono::steady_clock::now().time_since_epoch().count());
  TBookChoice choice;
  if (!BookMove(OpeningBook, board, EngineOptions.BookBestMove, seed, limits.SearchMoves, limits.SearchMoveCount,
                choice))
    return false;
  WriteLine("info string " + BookChoiceText(choice));
  WriteLine("bestmove " + MoveToText(choice.Chosen));
  return true;
}

}  // namespace

void ReadGoLimits(const std::string& line, TBoard& board, TSearchLimits& limits) {
  const std::vector<std::string> words = SplitWords(line);
  for (size_t i = 1; i < words.size(); i++) {
    const std::string& w = words[i];
    if (ReadClockWord(words, i, limits)) {
      continue;
    } else if (w == "depth") {
      const i32 depth = LimitValue(words, i + 1, limits);
      limits.Depth = depth > MaxIterations ? MaxIterations : depth;
    } else if (w == "nodes") {
      u64 nodes = 0;
      if (i + 1 < words.size() && ParseCount(words[i + 1], nodes) && nodes > 0)
        limits.Nodes = nodes;
      else
        limits.ZeroLimit = true;
    } else if (w == "movetime") {
      limits.MoveTime = LimitValue(words, i + 1, limits);
    } else if (w == "mate") {
      limits.Mate = LimitValue(words, i + 1, limits);
    } else if (w == "infinite") {
      limits.Infinite = true;
    } else if (w == "ponder" || w == "Ponder") {
      limits.Ponder = true;
    } else if (w == "searchmoves") {
      // The list runs to the next keyword; only the legal moves count.
      for (; i + 1 < words.size() && !IsGoKeyword(words[i + 1]); i++) {
        const Move m = FindLegalMove(board, words[i + 1]);
        if (m == 0 || limits.SearchMoveCount >= MaxMoves) continue;
        bool listed = false;
        for (int j = 0; j < limits.SearchMoveCount; j++) listed = listed || limits.SearchMoves[j] == m;
        if (!listed) limits.SearchMoves[limits.SearchMoveCount++] = m;
      }
    }
  }
}

namespace {

// The level in force (full strength by default).
TStrength StrengthInForce() {
  return StrengthOfElo(EloInForce(EngineOptions.LimitStrength, EngineOptions.Elo, EngineOptions.SkillLevel));
}

// The weaker levels' draws differ from game to game: seeded once from the clock.
TRandom& StrengthRandom() {
  static TRandom random(u64(std::chrono::steady_clock::now().time_since_epoch().count()));
  return random;
}

// Runs on the search thread once the search is done, with the output held.
// A weaker level may play another of its lines than the best.
void Answer(TWorker& w) {
  PlayChosenLine(StrengthInForce(), w.RootMoves, w.MultiPv, w.Best, StrengthRandom());
  WriteLine("bestmove " + BestMoveText(w.Board, w.Best));
}

}  // namespace

void GoCommand(const std::string& line, TBoard& board) {
  TSearchLimits limits;
  ReadGoLimits(line, board, limits);
  if (PlayFromBook(limits, board)) return;
  // The search works on the main worker's copy of the position; the line
  // it leaves stays in the worker for the next search. The command loop
  // goes on reading the input meanwhile.
  TWorker& w = SearchThreads.Main();
  SearchThreads.WaitForSearch();
  SearchThreads.WaitForHelpers();
  w.Board = board;
  TSearchPlan plan = PlanFor(limits, board, EngineOptions, SearchThreads.Count());
  // A weaker level adds its node budget and lines to the plan: the clock
  // still holds beside the budget.
  ApplyStrengthToPlan(StrengthInForce(), plan);
  SearchThreads.StartSearch(plan, Answer);
}

void EvalCommand(const TBoard& board) {
  i32 danger = 0;
  const i32 score = Evaluate(board, danger);
  WriteLine("Score = " + std::to_string(score));
}

void FvCommand(TBoard& board) {
  TWorker& w = SearchThreads.Main();
  w.Board = board;
  w.PollCountdown = 50000;
  // A finished "go" leaves the stop flag set, and a quiescence search that
  // starts with it set returns 0 at once.
  w.Shared->Stop.store(false);
  const int score = Quiesce(w, 0, 1, 0, 1, w.Best);
  // The one reply ended by CR LF. It goes out as bytes like every other
  // line: a text-mode C stream on Windows would turn it into CR CR LF.
  const std::string text = std::to_string(score) + "\r\n";
  LogLine(false, std::to_string(score));
  TOutputLock output;
  WriteRaw(text.data(), int(text.size()));
}
