// The tree search below the root: alpha-beta, quiescence, and the count
// of nodes with its looks at the clock and the shared flags.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/keys.h"
#include "movegen/movegen.h"
#include "store/tt.h"
#include "tree/node.h"
#include "tree/worker.h"

// Builds the reduction tables; part of start-up.
void InitSearchTables();

// The node's facts from its parent (null move allowed, excluded move,
// reduced, previous move, parent's move number) are in w.Stack[ply].
int AlphaBeta(TWorker& w, int alpha, int beta, int depth, int ply, TPvLine& variation);
int Quiesce(TWorker& w, int alpha, int beta, int qdepth, int ply, TPvLine& variation);

// Material a capture wins in delta pruning, by signed piece code.
extern const SignedArray<i32, -6, 6> QsPieceValue;
bool IsPassedPawnPush(const TBoard& board, Move m);

// Starts loading the table bucket of the position a move leads to.
inline void PrefetchChild(const TBoard& board, Move m) { TTPrefetch(KeyAfterMove(board, m)); }

// Every child's table bucket starts loading as soon as the node's moves are
// known, ahead of the ordering and each move's own tests, and a node that
// may try the null move loads that child's bucket before it evaluates: the
// earlier loads win more than the wasted ones of moves that are pruned
// unplayed cost. The moves behind the captures are the exception (the main
// search's quiet moves, the quiescence search's checks and evasions): they
// load when the picker reaches them, since many nodes end before. The 32-bit
// Windows program came out slower that way (the 64-bit one did not); it
// loads a bucket only when its move comes up.
#if defined(_WIN32) && UINTPTR_MAX <= 0xFFFFFFFFu
constexpr bool ChildBucketsAhead = false;
#else
constexpr bool ChildBucketsAhead = true;
#endif

// The key after the null move: the side to move switched, any en-passant
// square gone. Every move's key shares these terms.
inline u64 KeyAfterNullMove(const TBoard& board) {
  return board.Key ^ SideKey ^ (board.EpSquare >= 0 ? ZobristPiece[0][board.EpSquare] : 0);
}

// The key whose bucket a child's prefetch loads: the key after the move
// but for the terms of castling, of en passant and of a double step that
// leaves an en-passant square, rare moves whose load then goes to waste. As
// a hint it need not be exact, and so it costs no call for a king move and
// no test of a pawn's step. The position's own terms, base, are worked out
// once for all its moves: KeyAfterNullMove(board).
inline u64 BucketHintAfter(const TBoard& board, u64 base, Move m) {
  const int from = MoveFrom(m), to = MoveTo(m);
  const int piece = board.Squares[from], target = board.Squares[to];
  const int promo = MovePromo(m);
  const int arriving = promo != 0 ? (board.SideToMove == White ? promo : -promo) : piece;
  u64 key = base ^ ZobristPiece[piece][from] ^ ZobristPiece[arriving][to];
  if (target != Empty) key ^= ZobristPiece[target][to];
  const int rights = board.Castling & board.RightsKept[from] & board.RightsKept[to];
  return key ^ ZobristCastle[board.Castling] ^ ZobristCastle[rights];
}

// The bucket of one child, by that hint.
inline void PrefetchChildBucket(const TBoard& board, Move m) {
  if constexpr (ChildBucketsAhead)
    if (m != 0) TTPrefetch(BucketHintAfter(board, KeyAfterNullMove(board), m));
}

// The children of Moves[first..last].
inline void PrefetchChildren(const TBoard& board, const TMoveList& list, int first, int last) {
  if constexpr (ChildBucketsAhead) {
    const u64 base = KeyAfterNullMove(board);
    for (int i = first; i <= last; i++) TTPrefetch(BucketHintAfter(board, base, list.Moves[i]));
  }
}

// The variation of a node: its move followed by the child's variation,
// cut to what the record holds.
inline void ExtendLine(TPvLine& line, Move m, const TPvLine& child) {
  line.Moves[1] = m;
  int count = child.Count < 0 ? 0 : child.Count;
  if (count > 127) count = 127;
  for (int i = 1; i <= count; i++) line.Moves[i + 1] = child.Moves[i];
  line.Count = count + 1;
}

inline void SingleMoveLine(TPvLine& line, Move m) {
  line.Count = m != 0 ? 1 : 0;
  line.Moves[1] = m;
}

// ---- Node counting ----

// The main worker looks at the clock and the node limit; a helper adds its
// count to the shared total.
void PollOrRearm(TWorker& w);

// The main worker makes its allowance in force (and the move time) the
// deadline the helpers watch; none while the first iteration runs, which the
// clock never ends, or in a fixed-depth search.
void PublishDeadline(TWorker& w);

// Where a node limit is set, the main worker's next poll falls on the node
// that reaches it (with helpers, on a share of what is left).
void ArmNodeLimit(TWorker& w);

// Every node notes its ply, for the deepest one the info lines report.
inline void NoteDepth(TWorker& w, int ply) {
  if (ply > w.SelDepth) w.SelDepth = ply;
}

inline void CountNode(TWorker& w) {
  w.Nodes++;
  if (--w.PollCountdown < 1) PollOrRearm(w);
}

// The nodes of the search so far: the main worker's own count and what the
// helpers have added (exactly the main worker's with no helper).
inline u64 NodesOfAllWorkers(const TWorker& main) {
  return main.Nodes + main.Shared->HelperNodes.load(std::memory_order_relaxed);
}

// Whether the main worker's clock has ended the search: its allowance is
// spent, or the move time (which also marks the stop as the limit's). The
// first iteration is never cut short.
bool ClockEndsSearch(TWorker& w, u32 now);
