// Test helpers for the position record: invariant checks, comparison of two
// records, a FEN writer and legal-move listing by make and test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/board.h"
#include "board/keys.h"
#include "board/move.h"
#include "movegen/movegen.h"
#include "fen_writer.h"

// Every field that follows from the pieces, recomputed from the mailbox.
inline ::testing::AssertionResult BoardConsistent(const TBoard& b) {
  SignedArray<Bitboard, -5, 5> pieces{};
  Bitboard occ[OccupancyLayouts] = {};
  int kings[2] = {-1, -1}, counts[2] = {0, 0};
  for (int s = 0; s < 64; s++) {
    const int p = b.Squares[s];
    if (p == 0) continue;
    const int side = p > 0 ? White : Black;
    if (p == King || p == -King)
      kings[side] = s;
    else
      pieces[p] |= SetMask[s];
    if (p != Pawn && p != -Pawn && p != King && p != -King) counts[side]++;
    occ[side] |= SetMask[s];
    occ[2] |= SetMask[s];
#ifndef VEXAL_EXTRACTED_LINES
    occ[3] |= SetMask90[s];
    occ[4] |= SetMaskA8H1[s];
    occ[5] |= SetMaskA1H8[s];
#endif
  }
  for (int p = -5; p <= 5; p++)
    if (pieces[p] != b.PieceBB[p]) return ::testing::AssertionFailure() << "PieceBB[" << p << "]";
  for (int i = 0; i < OccupancyLayouts; i++)
    if (occ[i] != b.Occupied[i]) return ::testing::AssertionFailure() << "Occupied[" << i << "]";
  for (int side = 0; side < 2; side++) {
    if (kings[side] != b.KingSq[side]) return ::testing::AssertionFailure() << "KingSq[" << side << "]";
    if (counts[side] != b.PieceCount[side]) return ::testing::AssertionFailure() << "PieceCount[" << side << "]";
  }
  if (b.Key != ComputeKey(b)) return ::testing::AssertionFailure() << "Key";
  if (b.PawnKey != ComputePawnKey(b)) return ::testing::AssertionFailure() << "PawnKey";
  if (b.MatKey != ComputeMatKey(b)) return ::testing::AssertionFailure() << "MatKey";
  if (b.KeyHistory[b.HistoryCount] != b.Key) return ::testing::AssertionFailure() << "KeyHistory";
  return ::testing::AssertionSuccess();
}

// Field-by-field equality; key-history entries above HistoryCount are stale
// by design and not compared.
inline ::testing::AssertionResult SameBoard(const TBoard& a, const TBoard& b) {
#define SAME(field) \
  if (!(a.field == b.field)) return ::testing::AssertionFailure() << #field
  SAME(SideToMove);
  SAME(KingSq[0]);
  SAME(KingSq[1]);
  SAME(Rule50);
  SAME(HistoryCount);
  SAME(Castling);
  SAME(EpSquare);
  SAME(InCheck);
  SAME(Key);
  SAME(PawnKey);
  SAME(MatKey);
  SAME(PieceCount[0]);
  SAME(PieceCount[1]);
#undef SAME
  for (int p = -5; p <= 5; p++)
    if (a.PieceBB[p] != b.PieceBB[p]) return ::testing::AssertionFailure() << "PieceBB[" << p << "]";
  for (int s = 0; s < 64; s++)
    if (a.Squares[s] != b.Squares[s]) return ::testing::AssertionFailure() << "Squares[" << s << "]";
  for (int i = 0; i < OccupancyLayouts; i++)
    if (a.Occupied[i] != b.Occupied[i]) return ::testing::AssertionFailure() << "Occupied[" << i << "]";
  for (int i = 0; i <= a.HistoryCount && i < KeyHistorySize; i++)
    if (a.KeyHistory[i] != b.KeyHistory[i]) return ::testing::AssertionFailure() << "KeyHistory[" << i << "]";
  return ::testing::AssertionSuccess();
}

// Plays m; false (and the board unchanged) when it leaves the own king
// attacked. On success InCheck is set for the side now to move.
inline bool PlayIfLegal(TBoard& b, Move m, TUndo& undo) {
  const int us = b.SideToMove;
  SaveState(b, undo);
  MakeMove(us, m, b, undo);
  if (IsAttacked(us ^ 1, b.KingSq[us], b)) {
    UnmakeMove(us, b, undo);
    return false;
  }
  b.InCheck = IsAttacked(us, b.KingSq[us ^ 1], b);
  return true;
}

inline std::vector<Move> ListOf(const TMoveList& list) {
  return std::vector<Move>(list.Moves + 1, list.Moves + 1 + list.Count);
}

// The legal moves, found by filtering the pseudo-legal list of GenerateAll.
inline std::vector<Move> LegalByFiltering(TBoard& b) {
  TMoveList list;
  GenerateAll(b, list);
  std::vector<Move> legal;
  for (Move m : ListOf(list)) {
    TUndo undo;
    if (PlayIfLegal(b, m, undo)) {
      UnmakeMove(b.SideToMove ^ 1, b, undo);
      legal.push_back(m);
    }
  }
  return legal;
}

inline std::vector<Move> Sorted(std::vector<Move> v) {
  std::sort(v.begin(), v.end());
  return v;
}

inline std::vector<std::string> Texts(const std::vector<Move>& moves) {
  std::vector<std::string> texts;
  for (Move m : moves) texts.push_back(MoveToText(m));
  return texts;
}

// A small deterministic generator, the same on every platform.
struct TTestRandom {
  u64 State;
  u64 Next() {
    State ^= State << 13;
    State ^= State >> 7;
    State ^= State << 17;
    return State;
  }
  int Below(int n) { return int(Next() % u64(n)); }
};

// Positions met along random legal games: a wide sample of real play.
inline const std::vector<std::string>& SampleStarts() {
  static const std::vector<std::string> fens = {
      StartFen,
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
      "8/8/8/K2pP2r/8/8/8/7k w - d6 0 1",
      // Chess960: king beside its rooks and on its destination, rooks on b
      // and g, a long castling that a rook beyond the castling rook forbids.
      "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1",
      "1r2k1r1/pbppqpbp/1pn2np1/4p3/4P3/1PN2NP1/PBPPQPBP/1R2K1R1 w GBgb - 0 1",
      "r3k2r/ppp2ppp/2n1bn2/2bpp3/4P3/2NP1N2/PPP1BPPP/qRK4R w HBkq - 0 1",
  };
  return fens;
}

// Plays up to `plies` random legal moves (fewer when the game ends).
inline void RandomPlayout(TBoard& b, TTestRandom& rng, int plies) {
  for (int i = 0; i < plies; i++) {
    const std::vector<Move> legal = LegalByFiltering(b);
    if (legal.empty()) return;
    TUndo undo;
    PlayIfLegal(b, legal[size_t(rng.Below(int(legal.size())))], undo);
  }
}

// Calls visit(board) for `count` positions along random games from the
// sample starts; the board is left in the last one.
template <typename Visit>
void ForSampledPositions(TBoard& b, int count, u64 seed, Visit visit) {
  TTestRandom rng{seed};
  const auto& starts = SampleStarts();
  for (int i = 0; i < count; i++) {
    if (i % 40 == 0) SetPosition(starts[size_t(i / 40) % starts.size()], b);
    RandomPlayout(b, rng, 1);
    if (LegalByFiltering(b).empty()) SetPosition(starts[size_t(rng.Below(int(starts.size())))], b);
    visit(b);
  }
}
