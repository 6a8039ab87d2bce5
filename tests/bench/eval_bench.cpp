// Evaluation speed: evaluations per second over the positions of fixed
// random games, with the material and pawn caches warm and with both slots
// evicted before every evaluation. The games are replayed on one board, as
// the search does; the replay alone is timed too and taken out.
//   eval_bench [GAMES [PASSES]]
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "engine/uci.h"
#include "eval/evaluation.h"
#include "eval/material.h"
#include "eval/pawn.h"
#include "eval_positions.h"

namespace {

// ReplayOnly makes the moves without evaluating, which gives the time that main subtracts from the
// other two runs.
enum class Mode { ReplayOnly, Warm, Cold };

struct TRun {
  double seconds;
  long evaluations;
  // Sum of every score and danger value; warm and cold runs of equal passes must agree on it.
  i64 checksum;
};

TRun Replay(TBoard& board, const std::vector<std::string>& starts, const std::vector<std::vector<Move>>& games,
            int passes, Mode mode) {
  TRun run{0, 0, 0};
  // One undo slot per ply, reused by each game, so no game may exceed 512 moves.
  std::vector<TUndo> undos(512);
  const auto begin = std::chrono::steady_clock::now();
  for (int pass = 0; pass < passes; ++pass) {
    for (size_t g = 0; g < games.size(); ++g) {
      SetPosition(starts[g], board);
      // The bound is inclusive so that the final position is evaluated too: a game of 3 moves
      // gives 4 evaluations.
      for (size_t ply = 0; ply <= games[g].size(); ++ply) {
        if (mode != Mode::ReplayOnly) {
          if (mode == Mode::Cold) {
            // The complement differs from the board's key in every bit, so neither slot can match
            // the position about to be evaluated.
            MatTable[board.MatKey & MatSlotMask].MatKey = ~board.MatKey;
            PawnTable[board.PawnKey & PawnSlotMask].PawnKey = ~board.PawnKey;
          }
          i32 danger;
          run.checksum += Evaluate(board, danger) + danger;
          ++run.evaluations;
        }
        if (ply < games[g].size()) {
          SaveState(board, undos[ply]);
          MakeMove(board.SideToMove, games[g][ply], board, undos[ply]);
        }
      }
    }
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  const int gameCount = argc > 1 ? std::atoi(argv[1]) : 40;
  const int passes = argc > 2 ? std::atoi(argv[2]) : 50;
  InitTables();
  static TBoard board;
  // The fixed seed makes the games repeat from run to run, which keeps timings comparable.
  TEvalRandom rng{12345};
  std::vector<std::string> starts;
  std::vector<std::vector<Move>> games;
  long positions = 0;
  for (int g = 0; g < gameCount; ++g) {
    const std::string& start = EvalGameStarts()[size_t(g) % EvalGameStarts().size()];
    starts.push_back(start);
    games.push_back(PlayRandomGame(board, start, rng, 120, [](const TBoard&) {}));
    positions += long(games.back().size()) + 1;
  }

  // One untimed pass; its result is dropped.
  Replay(board, starts, games, 1, Mode::Warm);  // fill the caches
  const TRun replay = Replay(board, starts, games, passes, Mode::ReplayOnly);
  const TRun warm = Replay(board, starts, games, passes, Mode::Warm);
  const TRun cold = Replay(board, starts, games, passes, Mode::Cold);
  // Millions per second, net of replay: 6,000,000 evaluations in 3.5 s with a replay of 0.5 s give
  // 2.00. Both runs must use the same passes as the replay.
  const auto rate = [&](const TRun& r) { return double(r.evaluations) / (r.seconds - replay.seconds) / 1e6; };
  std::printf("positions %ld, passes %d, replay alone %.3f s\n", positions, passes, replay.seconds);
  std::printf("warm caches: %.2f million evaluations per second (checksum %lld)\n", rate(warm),
              static_cast<long long>(warm.checksum));
  std::printf("cold caches: %.2f million evaluations per second (checksum %lld)\n", rate(cold),
              static_cast<long long>(cold.checksum));
  // A differing sum means that cached and freshly computed terms disagree, and the exit code
  // reports it.
  return warm.checksum == cold.checksum ? 0 : 1;
}
