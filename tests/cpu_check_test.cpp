// The start-up check of a program built for a processor level: on a
// processor without the level's features it must exit with code 1 and say
// which level to use, on standard error and as an "info string" line, and
// never die of an illegal instruction. A program of the baseline has
// nothing to check, so these tests only run for a level above it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "program_run.h"

namespace {

bool UnderCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

#define REQUIRE_LEVEL_ABOVE_BASELINE()                                                       \
  do {                                                                                       \
    if (std::string(VEXAL_LEVEL_NAME) == VEXAL_LEVEL_BASELINE)                               \
      GTEST_SKIP() << "built for the baseline (" VEXAL_LEVEL_BASELINE "): nothing to check"; \
  } while (0)

// The refusal, whatever made the processor fall short: one line on each
// stream, both naming the program's level and the one to use.
void ExpectRefusal(const TRun& run, const std::string& use) {
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err.find('\n'), run.Err.size() - 1) << run.Err;
  EXPECT_EQ(run.Out.find('\n'), run.Out.size() - 1) << run.Out;
  EXPECT_EQ(run.Out.rfind("info string ", 0), 0u) << run.Out;
  for (const std::string& text : {run.Err, run.Out}) {
    EXPECT_NE(text.find(VEXAL_LEVEL_NAME), std::string::npos) << text;
    EXPECT_NE(text.find("use the " + use + " program"), std::string::npos) << text;
  }
}

TEST(ProcessorCheck, RefusesAProcessorBelowTheLevel) {
  REQUIRE_LEVEL_ABOVE_BASELINE();
  // Even the commands that need no tables must not start.
  for (const char* args : {"", "--version", "bench 1"}) {
    SCOPED_TRACE(args);
    ExpectRefusal(RunProgram(args, "env VEXAL_TEST_CPU_LEVEL=" VEXAL_LEVEL_BASELINE), VEXAL_LEVEL_BASELINE);
  }
}

TEST(ProcessorCheck, RunsOnAProcessorWithTheLevel) {
  REQUIRE_LEVEL_ABOVE_BASELINE();
  // The switch only takes features away, so naming the program's own level
  // (or one above it, or nonsense) leaves the real processor's answer.
  for (const char* level : {VEXAL_LEVEL_NAME, "x86-64-v4", "bogus"}) {
    const TRun run = RunProgram("--version", std::string("env VEXAL_TEST_CPU_LEVEL=") + level);
    EXPECT_EQ(run.Status, 0) << level << "\n" << run.Err;
    EXPECT_EQ(run.Out.rfind("Vexal ", 0), 0u) << level << "\n" << run.Out;
    EXPECT_EQ(run.Err, "") << level;
  }
}

// A real older processor, emulated: the check must catch it before any
// instruction of the level runs.
TEST(ProcessorCheck, RefusesAnEmulatedOlderProcessor) {
  REQUIRE_LEVEL_ABOVE_BASELINE();
  const std::string emulator = VEXAL_OLDER_CPU_EMULATOR;
  if (emulator.empty()) {
    if (UnderCi()) FAIL() << "CI installs qemu-user";
    GTEST_SKIP() << "no user-mode emulator (Debian: apt-get install qemu-user)";
  }
  ExpectRefusal(RunProgram("bench 1", emulator + " -cpu " VEXAL_OLDER_CPU), VEXAL_OLDER_CPU_FITS);
}

}  // namespace
