// Move-path counts of the reference positions, and the perft command of the
// executable.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "board_checks.h"
#include "movegen/perft.h"
#if !defined(_WIN32)
#include "program_run.h"
#endif

namespace {

// Builds that run many times slower count fewer leaves per position.
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__)
constexpr u64 LeafCap = 300000;
#elif UINTPTR_MAX == 0xFFFFFFFFu
constexpr u64 LeafCap = 5000000;
#else
constexpr u64 LeafCap = ~u64(0);
#endif

struct TPerftCase {
  std::string Fen;
  std::vector<std::pair<int, u64>> Depths;
};

std::vector<TPerftCase> LoadEpd(const char* file = "perft.epd") {
  std::vector<TPerftCase> cases;
  std::ifstream in(std::string(VEXAL_TEST_DATA) + "/" + file);
  std::string line;
  while (std::getline(in, line)) {
    const size_t semi = line.find(';');
    if (semi == std::string::npos) continue;
    TPerftCase c{line.substr(0, semi), {}};
    std::stringstream fields(line.substr(semi));
    std::string field;
    while (std::getline(fields, field, ';')) {
      int depth = 0;
      unsigned long long count = 0;
      if (std::sscanf(field.c_str(), " D%d %llu", &depth, &count) == 2) c.Depths.push_back({depth, u64(count)});
    }
    cases.push_back(c);
  }
  return cases;
}

void PrintTo(const TPerftCase& c, std::ostream* os) { *os << c.Fen; }

class PerftEpd : public ::testing::TestWithParam<TPerftCase> {};

TEST_P(PerftEpd, CountsMatch) {
  static TBoard b, before;
  const TPerftCase& c = GetParam();
  ASSERT_TRUE(SetPosition(c.Fen, b)) << c.Fen;
  before = b;
  for (const auto& [depth, count] : c.Depths) {
    if (count > LeafCap) continue;
    EXPECT_EQ(Perft(b, depth), count) << c.Fen << " depth " << depth;
    // The path that plays every leaf counts the same tree.
    if (count <= LeafCap / 8 && count <= 2000000) {
      EXPECT_EQ(Perft(b, depth, false), count) << c.Fen << " depth " << depth;
    }
  }
  EXPECT_TRUE(SameBoard(b, before));
}

INSTANTIATE_TEST_SUITE_P(Reference, PerftEpd, ::testing::ValuesIn(LoadEpd()));
INSTANTIATE_TEST_SUITE_P(Chess960, PerftEpd, ::testing::ValuesIn(LoadEpd("perft960.epd")));

TEST(PerftEpdFile, IsPresent) {
  EXPECT_GE(LoadEpd().size(), 30u);
  EXPECT_GE(LoadEpd("perft960.epd").size(), 14u);
}

// The perft mode through the built program; on Windows the Windows driver
// starts the program instead.
#if !defined(_WIN32)
TEST(PerftCommand, PrintsEachRootMoveAndTheTotal) {
  const TRun run = RunProgram("perft 3");
  EXPECT_EQ(run.Status, 0);
  EXPECT_NE(run.Out.find("a2a3: 380\n"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("g1f3: 440\n"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("\ntotal: 8902\n"), std::string::npos) << run.Out;
  size_t lines = 0;
  for (char ch : run.Out) lines += ch == '\n';
  EXPECT_EQ(lines, 22u);  // 20 root moves, the total, the speed
}

TEST(PerftCommand, FenAsOneOrManyArguments) {
  for (const char* args : {"perft 2 \"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1\"",
                           "perft 2 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"}) {
    const TRun run = RunProgram(args);
    EXPECT_EQ(run.Status, 0) << args;
    EXPECT_NE(run.Out.find("total: 191\n"), std::string::npos) << args << "\n" << run.Out;
  }
  EXPECT_NE(RunProgram("perft 0").Out.find("total: 1\n"), std::string::npos);
}

// A Chess960 FEN: the castling that is legal is listed as the king taking
// its rook; the long one, which the rook on a8 forbids once the rook on b8
// is gone from the line, is not.
TEST(PerftCommand, ReadsChess960Fens) {
  const TRun run = RunProgram("perft 2 Rrk4r/pp3ppp/8/8/8/8/PP3PPP/4K2R b Hbh - 0 1");
  EXPECT_EQ(run.Status, 0);
  EXPECT_NE(run.Out.find("\nc8h8: "), std::string::npos) << run.Out;
  EXPECT_EQ(run.Out.find("c8b8"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("\ntotal: 344\n"), std::string::npos) << run.Out;
}

// Refusals and the usage go to standard error, as in the other modes.
TEST(PerftCommand, RejectsBadArgumentsOnStandardError) {
  const struct {
    const char* args;
    int status;
    const char* error;
  } cases[] = {
      {"perft", 2, "usage: perft DEPTH"},
      {"perft x", 2, "usage: perft DEPTH"},
      {"perft -1", 2, "usage: perft DEPTH"},
      {"perft 99", 2, "usage: perft DEPTH"},
      {"perft 2 8/8/8/8/8/8/8/8 w - - 0 1", 1, "perft: position refused"},
      {"nonsense", 2, "usage:"},
  };
  for (const auto& c : cases) {
    const TRun run = RunProgram(c.args);
    EXPECT_EQ(run.Status, c.status) << c.args;
    EXPECT_EQ(run.Out, "") << c.args;
    EXPECT_NE(run.Err.find(c.error), std::string::npos) << c.args << ": " << run.Err;
  }
}

#endif

}  // namespace
