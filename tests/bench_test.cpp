// The bench command: its output, its node signature and the tactical set.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "program_run.h"
#include "text_checks.h"

namespace {

// Builds that run many times slower search less deep.
#if defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
constexpr bool SlowBuild = true;
#else
constexpr bool SlowBuild = false;
#endif

struct TBenchRun {
  int exitCode = -1;
  std::vector<std::string> lines;
};

TBenchRun Bench(const std::string& args) {
  TBenchRun run;
  const std::string command = std::string(VEXAL_BINARY) + " bench " + args + " 2>/dev/null </dev/null";
  FILE* out = popen(command.c_str(), "r");
  if (out == nullptr) return run;
  std::string line;
  for (int c; (c = std::fgetc(out)) != EOF;) {
    if (c == '\n') {
      run.lines.push_back(line);
      line.clear();
    } else {
      line += char(c);
    }
  }
  const int status = pclose(out);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::string Signature(const TBenchRun& run) {
  if (run.lines.size() < 2) return "";
  const std::string& l = run.lines[run.lines.size() - 2];
  const std::string prefix = "Nodes searched: ";
  return l.rfind(prefix, 0) == 0 ? l.substr(prefix.size()) : "";
}

// The node total of the default bench as the repository records it: the
// search's tree is fixed, so any other total means the search changed.
std::string RecordedSignature() {
  std::ifstream in(std::string(VEXAL_TEST_DATA) + "/bench_signature");
  std::string total;
  in >> total;
  return total;
}

TEST(Bench, SamePositionsGiveTheSameNodeSignature) {
  // The full default run where the build is fast; a shallower one elsewhere.
  const std::string args = SlowBuild ? "7" : "";
  const TBenchRun first = Bench(args);
  ASSERT_EQ(first.exitCode, 0);
  ASSERT_EQ(first.lines.size(), 42u);
  for (size_t i = 0; i < 40; i++) {
    // "Position K/40 nodes N score S best M"
    const std::vector<std::string> w = Words(first.lines[i]);
    ASSERT_EQ(w.size(), 8u) << first.lines[i];
    EXPECT_EQ(w[0], "Position");
    EXPECT_EQ(w[1], std::to_string(i + 1) + "/40");
    EXPECT_EQ(w[2] + w[4] + w[6], "nodesscorebest") << first.lines[i];
    EXPECT_TRUE(IsNumber(w[3]) && IsNumber(w[5], true)) << first.lines[i];
    EXPECT_TRUE(w[7].size() == 4 || w[7].size() == 5) << first.lines[i];
  }
  EXPECT_TRUE(IsNumber(Signature(first))) << first.lines[40];
  EXPECT_EQ(first.lines[41].rfind("Nodes/second: ", 0), 0u);
  EXPECT_TRUE(IsNumber(first.lines[41].substr(14)));

  if (!SlowBuild) {
    ASSERT_TRUE(IsNumber(RecordedSignature())) << "tests/data/bench_signature holds no node total";
    EXPECT_EQ(Signature(first), RecordedSignature()) << "the search no longer walks the recorded tree";
  }

  const TBenchRun second = Bench(args);
  EXPECT_EQ(Signature(second), Signature(first));
  // For comparing builds (64- and 32-bit) from the test log.
  std::printf("Bench signature (%s): %s\n", args.empty() ? "default depth" : ("depth " + args).c_str(),
              Signature(first).c_str());
}

TEST(Bench, TacticalSetIsSolvedAtAFixedDepth) {
  const TBenchRun run = Bench("10 " + std::string(VEXAL_TEST_DATA) + "/tactics.epd");
  ASSERT_EQ(run.exitCode, 0);
  ASSERT_GE(run.lines.size(), 3u);
  // "Solved: X/Y at depth 10"
  const std::string& summary = run.lines[run.lines.size() - 3];
  const std::vector<std::string> w = Words(summary);
  ASSERT_EQ(w.size(), 5u) << summary;
  ASSERT_EQ(w[0] + w[2] + w[3] + w[4], "Solved:atdepth10") << summary;
  const size_t slash = w[1].find('/');
  ASSERT_NE(slash, std::string::npos);
  const std::string solved = w[1].substr(0, slash), total = w[1].substr(slash + 1);
  std::printf("Tactical set: %s/%s solved at depth 10\n", solved.c_str(), total.c_str());
  for (const std::string& l : run.lines)
    if (l.find(" missed") != std::string::npos) std::printf("  %s\n", l.c_str());
  EXPECT_EQ(total, "23");
  ASSERT_TRUE(IsNumber(solved));
  EXPECT_GE(std::stoi(solved), 22);
}

std::string FileWith(const std::string& name, const std::string& text) {
  const std::string path = testing::TempDir() + "vexal_bench_" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// What is not a readable regular file of positions is refused before any
// search, and a file none of whose lines is a position ends with code 2,
// not with a node total of 0: on standard error, never on standard output.
TEST(Bench, RefusesWhatGivesNoPositions) {
  std::string comments;
  for (int i = 0; i < 10000; i++) comments += "# a comment\n";
  const struct {
    std::string args, error;
  } cases[] = {
      {"0", "DEPTH"},
      {"64", "DEPTH"},
      {"x", "DEPTH"},
      {"5 /nonexistent/positions.epd", "cannot read"},
      {"2 " + std::string(VEXAL_TEST_DATA), "not a regular file"},
      {"2 /dev/urandom", "not a regular file"},
      {"2 /dev/null", "not a regular file"},
      {"2 " + FileWith("empty.epd", ""), "no position"},
      {"2 " + FileWith("junk.epd", "# only\n\nxx\nnot a position at all\n8/8/8/8 w - - 0 1\n"), "no position"},
      // A position after the lines read is not read.
      {"2 " + FileWith("long.epd", comments + "8/8/8/8/8/3k4/8/K1BN4 w - - 0 1\n"), "goes on beyond"},
  };
  for (const auto& c : cases) {
    const TRun run = RunProgram("bench " + c.args);
    EXPECT_EQ(run.Status, 2) << c.args;
    EXPECT_EQ(run.Out, "") << c.args;
    EXPECT_NE(run.Err.find(c.error), std::string::npos) << c.args << ": " << run.Err;
  }
}

TEST(Bench, SkipsALineTooLongToBeAPosition) {
  const std::string path = FileWith("overlong.epd", std::string(2000, 'k') + "\n8/8/8/8/8/3k4/8/K1BN4 w - - 0 1");
  const TRun run = RunProgram("bench 2 " + path);
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out.rfind("Position 1/1 nodes ", 0), 0u) << run.Out;
  EXPECT_NE(run.Err.find("line 1 of " + path + " skipped"), std::string::npos) << run.Err;
}

}  // namespace
