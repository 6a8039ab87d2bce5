// The bench command: its output, its node signature and the tactical set.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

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

std::string Signature(const TBenchRun& run) {
  if (run.lines.size() < 2) return "";
  const std::string& l = run.lines[run.lines.size() - 2];
  const std::string prefix = "Nodes searched: ";
  return l.rfind(prefix, 0) == 0 ? l.substr(prefix.size()) : "";
}

TEST(Bench, SamePositionsGiveTheSameNodeSignature) {
  // The full default run where the build is fast; a shallower one elsewhere.
  const std::string args = SlowBuild ? "7" : "";
  const TBenchRun first = Bench(args);
  ASSERT_EQ(first.exitCode, 0);
  ASSERT_EQ(first.lines.size(), 42u);
  const std::regex position("Position (\\d+)/40 nodes \\d+ score -?\\d+ best ([a-h][1-8][a-h][1-8][qrbn]?|0000)");
  for (size_t i = 0; i < 40; i++) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(first.lines[i], m, position)) << first.lines[i];
    EXPECT_EQ(m[1], std::to_string(i + 1));
  }
  EXPECT_TRUE(std::regex_match(first.lines[40], std::regex("Nodes searched: [1-9]\\d*")));
  EXPECT_TRUE(std::regex_match(first.lines[41], std::regex("Nodes/second: \\d+")));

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
  std::smatch m;
  const std::string& summary = run.lines[run.lines.size() - 3];
  ASSERT_TRUE(std::regex_match(summary, m, std::regex("Solved: (\\d+)/(\\d+) at depth 10"))) << summary;
  std::printf("Tactical set: %s/%s solved at depth 10\n", m[1].str().c_str(), m[2].str().c_str());
  for (const std::string& l : run.lines)
    if (l.find(" missed") != std::string::npos) std::printf("  %s\n", l.c_str());
  EXPECT_EQ(m[2], "23");
  EXPECT_GE(std::stoi(m[1]), 22);
}

TEST(Bench, RefusesABadDepthOrAMissingFile) {
  for (const char* args : {"0", "64", "x", "5 /nonexistent/positions.epd"}) EXPECT_EQ(Bench(args).exitCode, 2) << args;
}

}  // namespace
