// The evaluation breakdown ("Vexal5 eval"): its table must rebuild the
// score the engine uses, row by row, and its last line must be what the
// UCI "eval" command prints.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#if !defined(_WIN32)
#include "engine_process.h"
#include "program_run.h"
#endif
#include "eval/evaluation.h"
#include "eval/trace.h"
#include "eval_positions.h"

namespace {

#ifdef NDEBUG
constexpr int Games = 40;
#else
constexpr int Games = 10;
#endif

struct TTableRow {
  std::string Name;
  bool PerSide;
  int White[2], Black[2], Net[2];  // middle game, endgame
};

// The printed table, read back: its rows, total and the lines below it.
struct TTable {
  std::vector<TTableRow> Rows;
  int Total[2] = {0, 0};
  int Phase = -1, Scale = -1, Sign = 0, Score = 0;
  bool Halved = false, HasScore = false;
};

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// Two numbers of a table cell, false for "--".
bool Cell(const std::string& text, int (&v)[2]) {
  std::istringstream in(text);
  return bool(in >> v[0] >> v[1]);
}

TTable ReadTable(const std::string& text) {
  TTable t;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> cells;
    std::istringstream in(line);
    for (std::string cell; std::getline(in, cell, '|');) cells.push_back(cell);
    const std::string name = cells.empty() ? "" : Trim(cells[0]);
    if (cells.size() == 4 && name == "Total") {
      Cell(cells[3], t.Total);
    } else if (cells.size() == 4 && !name.empty() && name != "Term" && name[0] != '-') {
      TTableRow row{name, false, {}, {}, {}};
      EXPECT_TRUE(Cell(cells[3], row.Net)) << line;
      row.PerSide = Cell(cells[1], row.White);
      EXPECT_EQ(row.PerSide, Cell(cells[2], row.Black)) << line;
      t.Rows.push_back(row);
    }
    std::sscanf(line.c_str(), "Phase: %d of 32", &t.Phase);
    std::sscanf(line.c_str(), "Scale factor: %d/10", &t.Scale);
    if (line.rfind("Opposite bishops: halved", 0) == 0) t.Halved = true;
    if (line.rfind("Side to move: ", 0) == 0) t.Sign = line.find("(+1)") != std::string::npos ? 1 : -1;
    if (std::sscanf(line.c_str(), "Score = %d", &t.Score) == 1) t.HasScore = true;
  }
  return t;
}

const TTableRow* FindRow(const TTable& t, const std::string& name) {
  for (const TTableRow& row : t.Rows)
    if (row.Name == name) return &row;
  return nullptr;
}

std::string Breakdown(const std::string& fen) {
  static TBoard board;
  EXPECT_TRUE(SetPosition(fen, board)) << fen;
  static TEvalTrace trace;
  EvaluateTraced(board, trace);
  return FormatEvalTrace(trace);
}

// The table's rows add up to its totals, a side-by-side row's net is white's
// part minus black's, and the totals rebuild the score through the phase,
// the scale factor, the halving and the side to move; that score is
// Evaluate's, on every position of random games.
TEST(EvalBreakdown, RowsRebuildTheEvaluationOfRandomGames) {
  int positions = 0, blackToMove = 0;
  for (const std::string& fen : RandomGamePositions(Games, 160, 11)) {
    static TBoard board;
    ASSERT_TRUE(SetPosition(fen, board));
    i32 danger = 0;
    const i32 score = Evaluate(board, danger);
    const TTable t = ReadTable(Breakdown(fen));
    ASSERT_TRUE(t.HasScore) << fen;
    ASSERT_EQ(t.Score, score) << fen;

    int sum[2] = {0, 0};
    for (const TTableRow& row : t.Rows) {
      for (int phase = 0; phase < 2; phase++) {
        sum[phase] += row.Net[phase];
        if (row.PerSide) {
          ASSERT_EQ(row.Net[phase], row.White[phase] - row.Black[phase]) << row.Name << " " << fen;
        }
      }
    }
    ASSERT_EQ(sum[0], t.Total[0]) << fen;
    ASSERT_EQ(sum[1], t.Total[1]) << fen;

    ASSERT_GE(t.Phase, 0);
    ASSERT_GE(t.Scale, 0);
    int s = (t.Total[0] * t.Phase + t.Total[1] * (32 - t.Phase)) / 32;
    s = s * t.Scale / 10;
    if (t.Halved) s /= 2;
    ASSERT_EQ(s * t.Sign, score) << fen;
    positions++;
    blackToMove += board.SideToMove == Black ? 1 : 0;
  }
  EXPECT_GT(positions, 1000);
  EXPECT_GT(blackToMove, positions / 3);
}

// Rows with known contents: every term cancels in the start position except
// the tempo, each king's shelter is 10; the recognised rook-pawn draw shows
// the endgame rules taking the material back and no further terms; bishops
// of opposite colours halve the scaled score.
TEST(EvalBreakdown, KnownRows) {
  const TTable start = ReadTable(Breakdown(StartFen));
  for (const TTableRow& row : start.Rows) {
    const bool tempo = row.Name == "Tempo";
    EXPECT_EQ(row.Net[0], tempo ? 10 : 0) << row.Name;
    EXPECT_EQ(row.Net[1], tempo ? 5 : 0) << row.Name;
  }
  EXPECT_EQ(FindRow(start, "Endgame rules"), nullptr);
  ASSERT_NE(FindRow(start, "King safety"), nullptr);
  EXPECT_EQ(FindRow(start, "King safety")->White[0], 10);
  EXPECT_EQ(FindRow(start, "King safety")->Black[0], 10);
  ASSERT_NE(FindRow(start, "Passed pawns"), nullptr);
  EXPECT_NE(Breakdown(StartFen).find("Danger: 10\n"), std::string::npos);

  const std::string drawFen = "1k6/8/8/8/8/8/P7/K7 w - - 0 1";
  const TTable draw = ReadTable(Breakdown(drawFen));
  ASSERT_NE(FindRow(draw, "Endgame rules"), nullptr);
  EXPECT_EQ(FindRow(draw, "Endgame rules")->Net[0], -80);
  EXPECT_EQ(FindRow(draw, "Endgame rules")->Net[1], -120);
  EXPECT_EQ(FindRow(draw, "Pawn structure"), nullptr);
  EXPECT_EQ(draw.Score, 7);

  const TTable bishops = ReadTable(Breakdown("8/5k2/8/3b4/8/2B5/P4K2/8 w - - 0 1"));
  EXPECT_TRUE(bishops.Halved);
  EXPECT_FALSE(start.Halved);
}

// A placement row that is wrong by a square would still add up; a knight
// moved from b1 to c3 must change white's placement by exactly the tables'
// difference (0 - -41 middle game, -2 - -30 endgame).
TEST(EvalBreakdown, PlacementRowReadsThePieceSquareTables) {
  const TTable before = ReadTable(Breakdown("4k3/8/8/8/8/8/8/1N2K3 w - - 0 1"));
  const TTable after = ReadTable(Breakdown("4k3/8/8/8/8/2N5/8/4K3 w - - 0 1"));
  const TTableRow* a = FindRow(before, "Placement (PST)");
  const TTableRow* b = FindRow(after, "Placement (PST)");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(b->White[0] - a->White[0], 41);
  EXPECT_EQ(b->White[1] - a->White[1], 28);
}

// The mode through the built program, started with POSIX calls; not on
// Windows, where the Windows driver starts the program instead.
#if !defined(_WIN32)
// The program's mode against its own UCI dialogue: the table's last line is
// the "eval" reply, the FEN given as one argument or as several.
TEST(EvalMode, LastLineIsTheUciEvalReply) {
  EngineProcess uci;
  ASSERT_TRUE(uci.Start(VEXAL_BINARY));
  const std::vector<std::string> all = RandomGamePositions(2, 80, 5);
  int checked = 0;
  for (size_t i = 0; i < all.size(); i += 7) {
    const std::string& fen = all[i];
    uci.Send("position fen " + fen);
    uci.Send("eval");
    std::string reply;
    ASSERT_TRUE(uci.WaitFor("Score = ", reply, 10000 * SlowFactor));
    const TRun one = RunProgram("eval \"" + fen + "\"");
    const TRun many = RunProgram("eval " + fen);
    ASSERT_EQ(one.Status, 0) << fen;
    EXPECT_EQ(LastLine(one.Out), reply) << fen;
    EXPECT_EQ(many.Out, one.Out) << fen;
    checked++;
  }
  uci.Send("quit");
  EXPECT_GT(checked, 10);
  const TRun start = RunProgram("eval");
  EXPECT_EQ(start.Status, 0);
  EXPECT_EQ(LastLine(start.Out), "Score = 10");
}

TEST(EvalMode, RefusedPositionEndsWithCodeOne) {
  const TRun run = RunProgram("eval 8/8/8/8/8/8/8/8 w - - 0 1");
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Out, "");
  EXPECT_NE(run.Err.find("eval: position refused"), std::string::npos) << run.Err;
}

#endif

}  // namespace
