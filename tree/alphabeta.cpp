// The main search below the root: a fail-soft principal-variation search
// with table cut-offs, null move, internal iterative deepening, a singular
// test, late-move reductions and forward pruning.
#include "board/attacks.h"
#include "board/keys.h"
#include "eval/evaluation.h"
#include "tree/sort.h"
#include "tree/tree.h"
#include "tree/selectivity.h"
#include "store/tablebase.h"
#include "store/tt.h"

namespace {

// The node's knowledge from the table, or from internal iterative deepening.
struct TTableView {
  bool HasEntry = false;
  Move MoveWord = 0;
  i32 Score = -MateScore;
  i32 Bound = -1;
  i32 Depth = -64;
};

void PromoteKiller(THistory& history, int ply, Move m) {
  if (history.Killers[ply][1] != m) {
    history.Killers[ply][2] = history.Killers[ply][1];
    history.Killers[ply][1] = m;
  }
}

// The null move changes only what the next position's key and draw test
// need; the saved values come back unchanged.
struct TNullUndo {
  i32 Rule50;
  i32 EpSquare;
  u64 Key;
};

void MakeNullMove(TBoard& board, TNullUndo& undo) {
  undo = {board.Rule50, board.EpSquare, board.Key};
  board.Rule50 = 0;
  board.HistoryCount++;
  board.KeyHistory[board.HistoryCount] = board.Key;
  board.SideToMove ^= 1;
  board.Key = KeyAfterNullMove(board);
  board.EpSquare = -1;
}

void UnmakeNullMove(TBoard& board, const TNullUndo& undo) {
  board.HistoryCount--;
  board.SideToMove ^= 1;
  board.Rule50 = undo.Rule50;
  board.EpSquare = undo.EpSquare;
  board.Key = undo.Key;
}

// A move the pruning rules skip may still be the only legal one; a move
// that needs the after-move test is made once to find out.
bool LegalAfterMaking(TBoard& board, Move m, TUndo& undo) {
  const int side = board.SideToMove;
  MakeMove(side, m, board, undo);
  const bool legal = !IsAttacked(side ^ 1, board.KingSq[side], board);
  UnmakeMove(side, board, undo);
  return legal;
}

bool IsKiller(const THistory& history, int ply, Move m) {
  return m == history.Killers[ply][1] || m == history.Killers[ply][2];
}

}  // namespace

int AlphaBeta(TWorker& w, int alpha, int beta, int depth, int ply, TPvLine& variation) {
  if (depth < 2) return Quiesce(w, alpha, beta, 0, ply, variation);

  variation.Count = 0;
  variation.Moves[1] = 0;
  CountNode(w);
  NoteDepth(w, ply);
  TBoard& board = w.Board;
  if (IsDraw(board) || ply >= MaxPly || w.Stopped()) return 0;

  THistory& history = w.History;
  const TStackEntry& facts = w.Stack[ply];
  const bool nullAllowed = facts.NullAllowed;
  const Move excluded = facts.Excluded;
  const bool reduced = facts.Reduced;
  const Move previous = facts.Previous;
  const int parentMoveNumber = facts.ParentMoveNumber;

  const bool pvNode = beta - alpha > 1;
  const int pv = pvNode ? 1 : 0;
  const int entryAlpha = alpha;
  const int side = board.SideToMove;
  const int pieces = NonPawnCount(board, side);
  const bool inCheck = board.InCheck;
  const bool excludedSearch = excluded != 0;
  Move threat = 0;
  int legalMoves = 0;
  int best = -MateScore;

  // Mate-distance pruning: no line from here beats a mate already at hand.
  if (alpha < ply - MateScore) alpha = ply - MateScore;
  if (beta > MateScore - ply) beta = MateScore - ply;
  if (alpha >= beta) return alpha;

  if (!inCheck) PrefetchEvalCaches(board);
  TTableView table;
  TTData entry;
  const bool hit = TTProbe(board, excludedSearch, entry);
  if (hit) {
    table.HasEntry = true;
    table.MoveWord = entry.MoveWord;
    table.Depth = entry.Depth;
    table.Bound = entry.Bound;
    table.Score = ScoreFromTT(entry.Score, ply);
    if (TableAnswers(table.Bound, table.Depth, table.Score, pvNode, depth, alpha, beta)) {
      SingleMoveLine(variation, table.MoveWord);
      int evaluation = entry.Eval;
      i32 danger = entry.Danger;
      if (evaluation == -MateScore && !inCheck) evaluation = Evaluate(board, danger);
      // The used entry joins the current search and keeps what it learned.
      TTRefresh(entry, table.Bound, table.Depth, evaluation, TTCurrentAge(), danger);
      if (table.Score >= beta && table.MoveWord != 0 && IsQuiet(table.MoveWord))
        PromoteKiller(history, ply, table.MoveWord);
      return table.Score;
    }
    // The table move is tried first, so its child's bucket starts loading
    // now, while the node evaluates and generates; the other children load
    // once the moves are known. The quiescence search does not order by the
    // table move, and came out slower with it.
    PrefetchChildBucket(board, table.MoveWord);
  }

  if (ChildBucketsAhead && depth > 2 && NullMoveNode(pvNode, nullAllowed, inCheck, beta, pieces))
    TTPrefetch(KeyAfterNullMove(board));

  // Tablebases: a position the tables hold, reached by a capture or a pawn
  // move, takes their result where it settles the node.
  if (w.Plan->Tb.Pieces > 0 && board.Rule50 == 0 && !excludedSearch && depth >= w.Plan->Tb.Depth &&
      PopCount(board.Occupied[2]) <= w.Plan->Tb.Pieces) {
    const int result = TbProbeWdl(board);
    if (result != TbFailed) {
      w.TbHits.fetch_add(1, std::memory_order_relaxed);
      const int s = TbScore(result, ply, w.Plan->Tb.Rule50);
      const int bound = TbBound(result, w.Plan->Tb.Rule50);
      if (BoundSettles(bound, s, alpha, beta)) {
        TTStore(board, ScoreToTT(s, ply), depth + 12 < 127 ? depth + 12 : 127, bound, 0, TTCurrentAge(), false,
                -MateScore, 0);
        return s;
      }
    }
  }

  TUndo undo;
  SaveState(board, undo);
  int evaluation = -MateScore;
  i32 danger = 0;
  int adjusted = -MateScore;
  if (!inCheck) {
    if (!hit) {
      evaluation = Evaluate(board, danger);
      adjusted = evaluation;
      TTStore(board, 0, -64, BoundNone, 0, TTCurrentAge(), excludedSearch, evaluation, danger);
    } else {
      evaluation = entry.Eval;
      danger = entry.Danger;
      if (evaluation == -MateScore) evaluation = Evaluate(board, danger);
      adjusted = evaluation;
      // A searched bound is a better estimate than the static one.
      if (table.Score < MateThreshold && table.Score > -MateThreshold) {
        if (table.Bound == BoundLower && evaluation < table.Score) adjusted = table.Score;
        if (table.Bound == BoundUpper && table.Score < adjusted) adjusted = table.Score;
      }
    }
  }

  TPvLine child;

  // Razoring: far below beta at shallow depth, ask the quiescence search
  // whether anything at all reaches a lowered beta.
  if (depth < 8 && RazoringApplies(board, pvNode, depth, beta, table.MoveWord, adjusted)) {
    const int margin = RazorMargin[depth];
    const int q = Quiesce(w, beta - margin - 1, beta - margin, 0, ply, child);
    if (q < beta - margin) return q;
  }

  if (NullMoveNode(pvNode, nullAllowed, inCheck, beta, pieces)) {
    // Static null move: far enough above beta that a quiet move will not
    // fall below it. A late move of the parent earns a little more trust.
    if (depth < 8) {
      const int v = StaticNullValue(adjusted, depth, parentMoveNumber);
      if (v >= beta && !PawnAboutToPromote(board)) return v;
    }
    if (NullMoveTried(depth, adjusted, beta)) {
      const int nullDepth = depth - NullMoveReduction(depth, adjusted, beta);
      TNullUndo nullUndo;
      MakeNullMove(board, nullUndo);
      int score;
      if (nullDepth < 2) {
        score = -Quiesce(w, -beta, -alpha, 0, ply + 1, child);
      } else {
        SetPly(w, ply + 1, false, 0, false, 0, 0);
        score = -AlphaBeta(w, -beta, -alpha, nullDepth, ply + 1, child);
      }
      UnmakeNullMove(board, nullUndo);

      if (score >= beta) {
        // Verify deep cut-offs, where a zugzwang would cost the most.
        if (depth < 24) return score;
        SetPly(w, ply, false, 0, false, previous, 0);
        const int v = AlphaBeta(w, alpha, beta, nullDepth, ply, child);
        if (v >= beta) return score;
      } else {
        if (child.Count > 0) threat = child.Moves[1];
        // The reduced move of the parent allowed this threat: make the
        // parent search it again at full depth.
        if (depth < 10 && reduced && threat != 0 && ConnectedThreat(board, previous, threat)) return beta - 1;
      }
    }
  }

  // Internal iterative deepening: without a table move, a shallower search
  // of the same node finds one to try first.
  if (table.MoveWord == 0 && depth >= IidMinDepth[pv] && (pvNode || (!inCheck && evaluation >= beta - 100))) {
    const int d = pvNode ? depth - 4 : depth / 2;
    SetPly(w, ply, false, 0, false, previous, 0);
    const int v = AlphaBeta(w, alpha, beta, d, ply, child);
    if (v > alpha && child.Count > 0) {
      table.HasEntry = true;
      table.MoveWord = child.Moves[1];
      table.Score = v;
      table.Depth = d;
      table.Bound = v < beta ? BoundExact : BoundLower;
    }
  }
  const Move ttMove = table.MoveWord;

  TCheckInfo ci;
  FillCheckInfo(board, ci);
  TMoveList list, badCaptures, tried;
  tried.Count = 0;
  PrepareMoves(board, list, badCaptures, ci, history, ttMove, ply);
  const int row = ReductionRow(depth);
  PrefetchChildren(board, list, 1, list.QuietFrom - 1);
  // The quiet moves' buckets load as the picker reaches them. A PV node or
  // one in check plays most of its quiet moves: it loads them all when the
  // first comes up. A null-window node often ends at its first quiet move
  // (mostly a killer) and drops most of the others unplayed: it loads the
  // first alone, and when the second comes up (the rest are sorted then)
  // those the pruning rules may keep; a later one played all the same loads
  // its own just before.
  int quietsLoaded = 0;  // the last quiet move of the list whose bucket was asked for
  bool quietsPlanned = false;

  for (Move m; (m = PickMove(list, badCaptures, board, ttMove)) != 0;) {
    if (ChildBucketsAhead && list.Phase == 1 && !quietsPlanned && list.Cursor > quietsLoaded) {
      int last = list.Count;
      if (pvNode || inCheck) {
        quietsPlanned = true;
      } else if (list.Cursor == list.QuietFrom) {
        last = list.Cursor;
      } else {
        last = list.Cursor - 1 + QuietMovesKept(depth, legalMoves + 1, best, adjusted, danger, beta,
                                                list.Count - list.Cursor + 1);
        quietsPlanned = true;
      }
      PrefetchChildren(board, list, list.Cursor, last);
      quietsLoaded = last;
    }
    if (m == excluded) continue;
    // Where each bucket loads when its move comes up, a late quiet move of a
    // non-PV node, often pruned unplayed, loads only once the pruning rules
    // have let it through.
    const bool quietLate = !pvNode && !inCheck && IsQuiet(m) && m != ttMove && !IsKiller(history, ply, m);
    if (!ChildBucketsAhead && !quietLate) PrefetchChild(board, m);
    const int legality = LegalityMark(board, ci, m);
    if (legality == 1) continue;
    legalMoves++;
    const bool givesCheck = GivesCheck(board, ci, m);
    TExtension ext = ExtensionOf(board, m, givesCheck, pvNode, pieces);

    // Singular test: when every other move falls clearly short of the
    // table score, the table move deserves a full extra ply.
    if (depth >= SingularMinDepth[pv] && !excludedSearch && m == ttMove && ext.Amount == 0 && table.HasEntry &&
        (table.Bound == BoundLower || table.Bound == BoundExact) && table.Depth >= depth - 6 &&
        table.Score < MateThreshold && table.Score > -MateThreshold) {
      const int rb = SingularBeta(table.Score, depth);
      SetPly(w, ply, false, m, false, previous, 0);
      const int v = AlphaBeta(w, rb - 1, rb, SingularDepth(depth), ply, child);
      if (v < rb) ext = {2, true};
    }
    const int newDepth = depth + ext.Amount - 2;
    const bool quietCandidate =
        ext.Amount == 0 && IsQuiet(m) && m != ttMove && !ext.Dangerous && !IsKiller(history, ply, m);

    if (!pvNode && !inCheck && quietCandidate) {
      bool skip = false;
      const int reducedDepth = PruningDepth(newDepth, row, legalMoves);
      if (PastMoveCountLimit(depth, legalMoves, best) && IgnoresThreat(board, m, threat)) {
        skip = true;
      } else if (reducedDepth < 14) {
        const int v = FutilityValue(adjusted, danger, reducedDepth, legalMoves);
        if (v < beta) {
          if (v > best) best = v;
          skip = true;
        }
      }
      if (!skip && reducedDepth < 8 && best > -MateThreshold && ExchangeLoses(board, m)) skip = true;
      if (skip) {
        if (legality == 2 && !LegalAfterMaking(board, m, undo)) legalMoves--;
        continue;
      }
    }

    if (!ChildBucketsAhead && quietLate) PrefetchChild(board, m);
    if (list.Phase == 1 && list.Cursor > quietsLoaded) PrefetchChildBucket(board, m);
    tried.Count++;
    tried.Moves[tried.Count] = m;
    MakeMove(side, m, board, undo);
    board.InCheck = givesCheck;
    if (legality == 2 && IsAttacked(side ^ 1, board.KingSq[side], board)) {
      UnmakeMove(side, board, undo);
      legalMoves--;
      tried.Count--;
      continue;
    }

    int score = 0;
    if (pvNode && legalMoves == 1) {
      SetPly(w, ply + 1, true, 0, false, m, 0);
      score = -AlphaBeta(w, -beta, -alpha, newDepth, ply + 1, child);
    } else {
      bool fullDepth = true;
      if (depth >= 7 && !givesCheck && quietCandidate) {
        const int r = LateMoveReduction(pvNode, depth, legalMoves, newDepth);
        if (r > 0) {
          SetPly(w, ply + 1, true, 0, true, m, legalMoves);
          score = -AlphaBeta(w, -alpha - 1, -alpha, newDepth - r, ply + 1, child);
          fullDepth = score > alpha;
        }
      }
      if (fullDepth) {
        SetPly(w, ply + 1, true, 0, false, m, legalMoves);
        score = -AlphaBeta(w, -alpha - 1, -alpha, newDepth, ply + 1, child);
        if (pvNode && score > alpha && score < beta) {
          SetPly(w, ply + 1, true, 0, false, m, 0);
          score = -AlphaBeta(w, -beta, -alpha, newDepth, ply + 1, child);
        }
      }
    }
    UnmakeMove(side, board, undo);
    if (w.Stopped()) break;

    if (score > best) {
      best = score;
      if (score > alpha) {
        ExtendLine(variation, m, child);
        if (score >= beta) {
          tried.Count--;
          UpdateHistory(board, history, m, ply, depth, board.Squares[MoveFrom(m)], MoveTo(m), tried);
          TTStore(board, ScoreToTT(score, ply), depth, BoundLower, m, TTCurrentAge(), excludedSearch, evaluation,
                  danger);
          return score;
        }
        alpha = score;
      }
    }
  }

  const bool stopped = w.Stopped();
  if (legalMoves > 0 || stopped) {
    if (best == -MateScore) best = entryAlpha;
    const bool raised = alpha != entryAlpha;
    const int bound = raised ? BoundExact : BoundUpper;
    const Move move = raised ? variation.Moves[1] : 0;
    if (!stopped)
      TTStore(board, ScoreToTT(best, ply), depth, bound, move, TTCurrentAge(), excludedSearch, evaluation, danger);
    return best;
  }
  // No legal move: mate or stalemate. In a search with the table move
  // excluded it means that move was the only one, which makes it singular.
  if (excludedSearch) return alpha;
  return inCheck ? ply - MateScore : 0;
}
