// The evaluation breakdown: a record of what each step of one evaluation
// added to the middle-game and endgame accumulators.
//
// The evaluation functions that take a `template <bool Trace>` parameter
// fill it only in their Trace instantiation, through TraceStep after each
// step; the instantiation the search uses has every recording call compiled
// away and never sees a record.
#pragma once

#include <string>

#include "board/board.h"

// The rows of the breakdown, in the order the evaluation builds them.
enum TTraceTerm {
  TraceMaterial,     // piece values (net)
  TraceImbalance,    // the rest of the material entry: pawn adjustments, pairs, majors (net)
  TraceEndgame,      // what the endgame recogniser changed (net)
  TracePawns,        // the pawn structure entry without the pawns' placement (net)
  TraceKnights,      // each piece kind's activity, its placement taken out
  TraceBishops,
  TraceRooks,
  TraceQueens,
  TraceThreats,      // more than one threat
  TraceLooseMinors,  // a side's undefended knight or bishop (counted for the other side)
  TraceKingSafety,   // the king attack values
  TracePlacement,    // every man's piece-square value, the king's included
  TraceLoosePawns,   // the king against undefended pawns
  TracePassed,       // passed pawns against pieces and kings
  TraceTempo,        // (net)
  TraceTermCount
};

struct TTraceRow {
  bool Reached;    // the evaluation ran this step
  bool PerSide;    // white's and black's parts are computed apart
  i32 Mid[2], End[2];  // white's and black's parts, counted white minus black; a net row uses [0]
};

struct TEvalTrace {
  TTraceRow Rows[TraceTermCount];
  i32 MarkMid, MarkEnd;  // the accumulators after the last recorded step

  bool Finished;      // the endgame recogniser ended the evaluation
  i32 Flag;           // material classes of the entry
  i32 Shelter[2];     // shelter value of each king (0 when not scored)
  i32 AttackWeight[2], AttackerCount[2];  // of each side's pieces against the enemy king
  i32 Attack[2];      // each side's king attack value, shelter included
  i32 Danger;
  i32 Mid, End, Phase;  // totals before the blend
  i32 Blended;          // (Mid * Phase + End * (32 - Phase)) / 32
  i32 Wmul, Bmul, Scale;  // Scale: the factor applied, 10 when none
  i32 Scaled;
  bool Halved;        // bishops of opposite colours
  i32 White;          // after the halving, white's point of view
  i32 Sign;           // +1 white to move, -1 black
  i32 Score;          // what Evaluate returns
};

// Records the change of the accumulators since the last step as row term,
// white's or black's part (side) of it.
template <bool Trace>
inline void TraceStep(TEvalTrace* trace, TTraceTerm term, int side, i32 mid, i32 end) {
  if constexpr (Trace) {
    TTraceRow& row = trace->Rows[term];
    row.Reached = true;
    row.Mid[side] += mid - trace->MarkMid;
    row.End[side] += end - trace->MarkEnd;
    trace->MarkMid = mid;
    trace->MarkEnd = end;
  }
}

// Moves side's piece-square values of a piece type out of the row that
// added them, into the placement row.
void TracePlacementOf(TEvalTrace& trace, const TBoard& board, TTraceTerm from, int type, int side);

// The evaluation of board with every step recorded; returns Evaluate's score.
i32 EvaluateTraced(const TBoard& board, TEvalTrace& trace);

// The breakdown as a table, ended by the line "Score = N" that the UCI
// "eval" command prints.
std::string FormatEvalTrace(const TEvalTrace& trace);
