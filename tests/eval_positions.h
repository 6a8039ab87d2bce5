// Positions for the evaluation tests and the evaluation benchmark: FEN text
// of a position or of its colour mirror, and random legal games that lean
// towards captures so that they also reach the endings.
#pragma once

#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/board.h"
#include "movegen/legalmoves.h"
#include "fen_writer.h"

// A small deterministic generator, the same on every platform.
struct TEvalRandom {
  u64 State;
  u32 Next() {
    State = State * 6364136223846793005ULL + 1442695040888963407ULL;
    return u32(State >> 33);
  }
  int Below(int n) { return int(Next() % u32(n)); }
};

// Opening and middle-game starts with castling rights, en passant and
// promotions about.
inline const std::vector<std::string>& EvalGameStarts() {
  static const std::vector<std::string> fens = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8",
      "r1b2rk1/2q1bppp/p2p1n2/np2p3/3PP3/5N1P/PPBN1PP1/R1BQR1K1 w - - 1 13",
      "2rq1rk1/pp1bppbp/2np1np1/8/3NP3/1BN1BP2/PPPQ2PP/2KR3R b - - 6 11",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
  };
  return fens;
}

// Plays one random game from start, captures chosen half the time when
// there are any, calling visit(board) at the start and after every move. The
// game ends at mate, stalemate, the fifty-move mark or after maxPlies, and
// its moves are returned for replaying.
template <typename Visit>
std::vector<Move> PlayRandomGame(TBoard& b, const std::string& start, TEvalRandom& rng, int maxPlies, Visit visit) {
  std::vector<Move> moves;
  SetPosition(start, b);
  visit(b);
  for (int ply = 0; ply < maxPlies && b.Rule50 < 100; ply++) {
    TMoveList list;
    GenerateLegalMoves(b, list);
    if (list.Count == 0) break;
    int captures = 0;
    for (int i = 1; i <= list.Count; i++) captures += IsCapture(list.Moves[i]) ? 1 : 0;
    Move m = list.Moves[1 + rng.Below(list.Count)];
    if (captures > 0 && rng.Below(2) == 0) {
      int pick = rng.Below(captures);
      for (int i = 1; i <= list.Count; i++)
        if (IsCapture(list.Moves[i]) && pick-- == 0) m = list.Moves[i];
    }
    TUndo undo;
    SaveState(b, undo);
    MakeMove(b.SideToMove, m, b, undo);
    b.InCheck = IsAttacked(b.SideToMove ^ 1, b.KingSq[b.SideToMove], b);
    moves.push_back(m);
    visit(b);
  }
  return moves;
}

// FENs of every position of `games` random games, cycling through the starts.
inline std::vector<std::string> RandomGamePositions(int games, int maxPlies, u64 seed) {
  static TBoard b;
  TEvalRandom rng{seed};
  std::vector<std::string> fens;
  for (int g = 0; g < games; g++) {
    const std::string& start = EvalGameStarts()[size_t(g) % EvalGameStarts().size()];
    PlayRandomGame(b, start, rng, maxPlies, [&](const TBoard& pos) { fens.push_back(FenOf(pos)); });
  }
  return fens;
}
