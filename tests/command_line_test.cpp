// The command line outside the modes: help, version and unknown arguments.
#include <gtest/gtest.h>

#include "engine_process.h"
#include "program_run.h"

namespace {

// Help is asked for, so it goes to standard output with success; every mode
// is named in it.
TEST(CommandLine, HelpOnStandardOutput) {
  for (const char* flag : {"--help", "-h"}) {
    const TRun run = RunProgram(flag);
    EXPECT_EQ(run.Status, 0) << flag;
    EXPECT_EQ(run.Err, "") << flag;
    for (const char* mode : {"perft DEPTH", "bench", "eval [FEN]", "--version"})
      EXPECT_NE(run.Out.find(mode), std::string::npos) << flag << " lacks " << mode;
  }
}

// The version is the name the UCI identification gives, build tag included.
TEST(CommandLine, VersionIsTheUciName) {
  EngineProcess uci;
  ASSERT_TRUE(uci.Start(VEXAL_BINARY));
  uci.Send("uci");
  std::string id;
  ASSERT_TRUE(uci.WaitFor("id name ", id, 5000 * SlowFactor));
  uci.Send("quit");
  const TRun run = RunProgram("--version");
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out, id.substr(8) + "\n");
  EXPECT_EQ(run.Err, "");
}

// A mistyped argument is an error: the usage goes to standard error, with
// nothing on standard output and exit code 2.
TEST(CommandLine, UnknownArgumentShowsUsageOnError) {
  for (const char* args : {"--hlep", "evaluate", "-v", "help"}) {
    const TRun run = RunProgram(args);
    EXPECT_EQ(run.Status, 2) << args;
    EXPECT_EQ(run.Out, "") << args;
    EXPECT_NE(run.Err.find("usage:"), std::string::npos) << args;
  }
}

}  // namespace
