// The evaluation breakdown: the placement split and the table.
#include "eval/trace.h"

#include <cstdarg>
#include <cstdio>

#include "eval/params.h"

namespace {

// Sum of side's piece-square values of one piece type, white minus black.
void PlacementSum(const TBoard& board, int type, int side, i32& mid, i32& end) {
  const i32* tableMid = nullptr;
  const i32* tableEnd = nullptr;
  switch (type) {
    case Pawn: tableMid = PawnPstMid; break;
    case Knight: tableMid = KnightPstMid; tableEnd = KnightPstEnd; break;
    case Bishop: tableMid = BishopPstMid; tableEnd = BishopPstEnd; break;
    case Rook: tableMid = RookPstMid; break;
    case Queen: tableMid = QueenPstMid; tableEnd = QueenPstEnd; break;
    default: break;
  }
  // Both outputs are zeroed before the early return, so a type without a table yields 0 and
  // callers can subtract the result unconditionally.
  mid = end = 0;
  if (!tableMid) return;
  // Black's bitboards are looked up under the negated type.
  const int piece = side == White ? type : -type;
  for (Bitboard set = board.PieceBB[piece]; set; set &= set - 1) {
    const int s = LowestBit(set);
    // This must mirror exactly as PstSquare does in the piece terms, or the amount taken out would
    // differ from the amount put in. A black piece on square 60 reads entry 3.
    const int at = side == White ? s : 63 - s;
    mid += tableMid[at];
    // Pawns and rooks have no ending table here, so their ending sum stays 0.
    end += tableEnd ? tableEnd[at] : 0;
  }
  // Trace rows count white's advantage, so black's sum is stored negative.
  if (side == Black) {
    mid = -mid;
    end = -end;
  }
}

struct TRowName {
  TTraceTerm Term;
  const char* Name;
};
// Rows are printed in this order; each entry finds its data through Term, not through its position
// here.
constexpr TRowName RowNames[] = {
    {TraceMaterial, "Material"},       {TraceImbalance, "Imbalance"},      {TraceEndgame, "Endgame rules"},
    {TracePawns, "Pawn structure"},    {TraceKnights, "Knights"},          {TraceBishops, "Bishops"},
    {TraceRooks, "Rooks"},             {TraceQueens, "Queens"},            {TraceThreats, "Threats"},
    {TraceLooseMinors, "Loose minors"}, {TraceKingSafety, "King safety"},   {TracePlacement, "Placement (PST)"},
    {TraceLoosePawns, "King vs loose pawns"}, {TracePassed, "Passed pawns"}, {TraceTempo, "Tempo"},
};

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  // Longer text is cut to 255 characters plus the terminator, so long lines must be built from
  // several calls.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

const char* Rule = "--------------------+---------------+---------------+---------------\n";

}  // namespace

// Moves an amount from one row to another: what leaves the source row enters the placement row, so
// the sum over all rows is unchanged.
void TracePlacementOf(TEvalTrace& trace, const TBoard& board, TTraceTerm from, int type, int side) {
  i32 mid, end;
  PlacementSum(board, type, side, mid, end);
  TTraceRow& source = trace.Rows[from];
  // A row not split by side keeps its net in white's slot, so black's share is taken out there
  // too.
  const int at = source.PerSide ? side : White;
  source.Mid[at] -= mid;
  source.End[at] -= end;
  TTraceRow& placement = trace.Rows[TracePlacement];
  placement.Reached = true;
  placement.Mid[side] += mid;
  placement.End[side] += end;
}

std::string FormatEvalTrace(const TEvalTrace& t) {
  std::string out;
  out += "Term                |     White     |     Black     |      Net\n";
  out += "                    |    MG     EG  |    MG     EG  |    MG     EG\n";
  out += Rule;
  for (const TRowName& r : RowNames) {
    const TTraceRow& row = t.Rows[r.Term];
    // The endgame recogniser's row exists only for the material it knows;
    // the other rows all show, zero or not, unless the recogniser finished.
    if (!row.Reached && (r.Term == TraceEndgame || t.Finished)) continue;
    // Both slots are already signed for white, so adding them gives the net: 20 for white and -12
    // for black print as 20, 12 and net 8.
    const i32 mid = row.Mid[0] + row.Mid[1], end = row.End[0] + row.End[1];
    if (row.PerSide)
      // Each side's part from its own point of view; the net is white minus black.
      out += Format("%-20s| %5d  %5d  | %5d  %5d  | %5d  %5d\n", r.Name, row.Mid[0], row.End[0], -row.Mid[1],
                    -row.End[1], mid, end);
    else
      out += Format("%-20s|    --     --  |    --     --  | %5d  %5d\n", r.Name, mid, end);
  }
  out += Rule;
  out += Format("%-20s|               |               | %5d  %5d\n", "Total", t.Mid, t.End);
  out += "\n";
  if (t.Finished) {
    out += "The endgame rules finished the evaluation: no further terms.\n";
  } else {
    // Attack already includes the enemy king's shelter, so that is subtracted to show the piece
    // part alone: an Attack of 65 with shelter 15 prints 50, + 15 = 65.
    out += Format("King attack by white: attackers %d, weight %d -> %d, + black king's shelter %d = %d\n",
                  t.AttackerCount[0], t.AttackWeight[0], t.Attack[0] - t.Shelter[1], t.Shelter[1], t.Attack[0]);
    out += Format("King attack by black: attackers %d, weight %d -> %d, + white king's shelter %d = %d\n",
                  t.AttackerCount[1], t.AttackWeight[1], t.Attack[1] - t.Shelter[0], t.Shelter[0], t.Attack[1]);
    out += Format("Danger: %d\n", t.Danger);
  }
  out += Format("Phase: %d of 32\n", t.Phase);
  // Phase 32 counts only the middlegame value and 0 only the ending. With 40 and 8 at phase 24 the
  // blend is (960 + 64) / 32 = 32.
  out += Format("Interpolated: (%d x %d + %d x %d) / 32 = %d\n", t.Mid, t.Phase, t.End, 32 - t.Phase, t.Blended);
  out += Format("Scale factor: %d/10 (white %d, black %d) -> %d\n", t.Scale, t.Wmul, t.Bmul, t.Scaled);
  if (t.Halved) out += Format("Opposite bishops: halved -> %d\n", t.White);
  out += Format("Side to move: %s (%+d)\n", t.Sign > 0 ? "white" : "black", t.Sign);
  out += Format("Score = %d\n", t.Score);
  return out;
}
