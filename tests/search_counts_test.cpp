// The trees of searches beyond the bench, recorded as their node counts
// per iteration: lines searched with MultiPV, a searchmoves list, and roots
// with tablebases, each from an emptied table with one thread. A change that
// only moves code or output must leave every count where it is.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine_process.h"

namespace {

// Starts the engine as a process of its own for each recorded search, talks UCI to it and boils
// its info lines down to one string of node counts, which must equal the recorded string. The
// setup lines go out between ucinewgame and isready, then the go command, and all output up to
// bestmove is gathered and split into words. Searches that need tablebases first ask which options
// the engine declares, and are skipped or failed when it has none.
struct TRecordedSearch {
  const char* Name;
  std::vector<std::string> Setup;
  const char* Go;
  // "depth/multipv:nodes" of each first line of an iteration, in order.
  const char* Counts;
  const char* BestMove;
};

// gtest names a parameter by this instead of dumping its bytes.
void PrintTo(const TRecordedSearch& s, std::ostream* os) { *os << s.Name; }

#define TABLES "setoption name SyzygyPath value " VEXAL_SYZYGY_TEST_PATH

// The counts are running totals: "3/1:36" says that 36 nodes had been searched when iteration 3
// first reported its best line. With MultiPV the lines of one iteration carry the same total.
const TRecordedSearch Recorded[] = {
    {"multipv3_start", {"setoption name MultiPV value 3", "position startpos"}, "go depth 9", "1/1:80 1/2:80 1/3:80 2/1:137 2/2:137 2/3:137 3/1:285 3/2:285 3/3:285 4/1:669 4/2:669 4/3:669 5/1:1518 5/2:1518 5/3:1518 6/1:2494 6/2:2494 6/3:2494 7/1:4593 7/2:4593 7/3:4593 8/1:7959 8/2:7959 8/3:7959 9/1:15447 9/2:15447 9/3:15447", "g1f3"},
    {"multipv3_kiwipete", {"setoption name MultiPV value 3", "position fen r3k2r/p1ppqpb1/bn2pnp1/3P4/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"}, "go depth 7", "1/1:2708 1/2:2708 1/3:2708 2/1:2831 2/2:2831 2/3:2831 3/1:3995 3/2:3995 3/3:3995 4/1:5781 4/2:5781 4/3:5781 5/1:10405 5/2:10405 5/3:10405 6/1:24656 6/2:24656 6/3:24656 7/1:41076 7/2:41076 7/3:41076", "e2a6"},
    {"searchmoves_start", {"position startpos"}, "go depth 10 searchmoves e2e4 d2d4 g1f3", "1/1:5 2/1:8 3/1:36 4/1:114 5/1:267 6/1:619 7/1:1377 8/1:2233 9/1:4526 10/1:22111", "e2e4"},
    {"searchmoves_multipv2", {"setoption name MultiPV value 2", "position startpos moves e2e4 e7e5"}, "go depth 8 searchmoves g1f3 f1c4 b1c3", "1/1:6 1/2:6 2/1:11 2/2:11 3/1:82 3/2:82 4/1:289 4/2:289 5/1:872 5/2:872 6/1:1951 6/2:1951 7/1:3984 7/2:3984 8/1:5578 8/2:5578", "g1f3"},
    {"tb_root_krk", {"setoption name SyzygyPath value /work/shared/data/syzygy", "position fen 8/8/8/4k3/8/8/2R5/4K3 w - - 0 1"}, "go depth 10", "1/1:45 2/1:91 3/1:292 4/1:1147 5/1:2328 6/1:4429 7/1:7215 8/1:13826 9/1:26129 10/1:42259", "e1e2"},
    {"tb_tree_6men", {"setoption name SyzygyPath value /work/shared/data/syzygy", "position fen 8/8/4k3/3p4/3P4/2NK4/1b6/8 w - - 0 1"}, "go depth 12", "1/1:50 2/1:62 3/1:156 4/1:264 5/1:385 6/1:537 7/1:706 8/1:921 9/1:1302 10/1:1996 11/1:3085 12/1:3792", "c3e4"},
    {"depth12_italian", {"position fen r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3"}, "go depth 12", "1/1:140 2/1:167 3/1:450 4/1:1080 5/1:2660 6/1:4183 7/1:8011 8/1:14471 9/1:37446 10/1:114100 11/1:177532 12/1:196608", "b1c3"},
    {"nodes200k_start", {"position startpos"}, "go nodes 200000", "1/1:37 2/1:57 3/1:119 4/1:240 5/1:602 6/1:1142 7/1:3236 8/1:6875 9/1:12116 10/1:27979 11/1:45264 12/1:130106 13/1:198977", "g1f3"},
};

std::string Field(const std::vector<std::string>& words, const char* name, const char* absent) {
  // Words are compared whole, so "seldepth" is not taken for "depth". Writing i + 1 < size keeps
  // an empty list from wrapping around and treats a name without a value as absent.
  for (size_t i = 0; i + 1 < words.size(); i++)
    if (words[i] == name) return words[i + 1];
  return absent;
}

bool UsesTables(const TRecordedSearch& s) {
  for (const std::string& line : s.Setup)
    if (line.find("SyzygyPath") != std::string::npos) return true;
  return false;
}

// The king and rook table stands for the whole set.
bool TablesAvailable() { return std::filesystem::exists(std::string(VEXAL_SYZYGY_TEST_PATH) + "/KRvK.rtbw"); }

class RecordedSearchCounts : public ::testing::TestWithParam<TRecordedSearch> {};

TEST_P(RecordedSearchCounts, SameTreeAsRecorded) {
  const TRecordedSearch& s = GetParam();
  EngineProcess e;
  ASSERT_TRUE(e.Start(VEXAL_BINARY));
  std::string line;
  if (UsesTables(s)) {
    e.Send("uci");
    std::vector<std::string> options;
    ASSERT_TRUE(e.WaitFor("uciok", line, 5000 * SlowFactor, &options));
    bool declared = false;
    for (const std::string& o : options) declared = declared || o.find("name SyzygyPath") != std::string::npos;
    const char* ci = std::getenv("CI");
    // An unset variable comes back as a null pointer, which strcmp must not see.
    const bool underCi = ci != nullptr && std::strcmp(ci, "true") == 0;
    if (!declared || !TablesAvailable()) {
      // Where the build expects tables, a CI run without them fails, so these searches cannot drop
      // out unnoticed; elsewhere they are skipped.
      if (underCi && VEXAL_SYZYGY_EXPECTED) FAIL() << "no tablebases here";
      GTEST_SKIP() << "built without tablebases, or no tables";
    }
  }
  e.Send("ucinewgame");
  for (const std::string& l : s.Setup) e.Send(l);
  e.Send("isready");
  // The engine answers only after it has worked through the setup lines, so the search starts with
  // the options and position in place.
  ASSERT_TRUE(e.WaitFor("readyok", line, 20000 * SlowFactor));
  e.Send(s.Go);
  std::vector<std::string> lines;
  ASSERT_TRUE(e.WaitFor("bestmove", line, 120000 * SlowFactor, &lines));
  std::string counts, last;
  for (const std::string& l : lines) {
    std::istringstream in(l);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    // Other info lines carry no finished iteration and would spoil the string.
    if (words.size() < 2 || words[0] != "info" || words[1] != "depth") continue;
    const std::string key = Field(words, "depth", "?") + "/" + Field(words, "multipv", "1");
    const std::string nodes = Field(words, "nodes", "?");
    // Taken before repeated keys are dropped, so it holds the count of the very last line even
    // when that line adds nothing to the string.
    last = nodes;
    // The leading space and the colon make the whole key match: "1/1" is found neither inside
    // "11/1:" nor inside "1/10:".
    if ((" " + counts).find(" " + key + ":") != std::string::npos) continue;
    counts += (counts.empty() ? "" : " ") + key + ":" + nodes;
  }
  // A node-limited search ends on its limit: the last line shows it.
  const std::string go = s.Go;
  const size_t at = go.find("nodes ");
  if (at != std::string::npos) {
    // For "go nodes 200000" the match is at 3, and skipping the six characters of "nodes " leaves
    // "200000".
    EXPECT_EQ(last, go.substr(at + 6));
  }
  EXPECT_EQ(counts, s.Counts);
  std::istringstream in(line);
  std::string word, move;
  in >> word >> move;
  EXPECT_EQ(move, s.BestMove);
  e.Send("quit");
}

// The record names double as test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Searches, RecordedSearchCounts, ::testing::ValuesIn(Recorded),
                         [](const ::testing::TestParamInfo<TRecordedSearch>& info) { return std::string(info.param.Name); });

}  // namespace
