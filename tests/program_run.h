// Runs the built program once with command-line arguments and no input,
// keeping its exit code, standard output and standard error apart.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

struct TRun {
  int Status;
  std::string Out, Err;
};

// Runs the program with args; its standard output and error apart. A
// launcher ("env NAME=VALUE", an emulator) goes in front of the program.
inline TRun RunProgram(const std::string& args, const std::string& launcher = "") {
  const std::string err = testing::TempDir() + "program_run_stderr_" + std::to_string(getpid()) + ".txt";
  const std::string command =
      "timeout 60 " + launcher + (launcher.empty() ? "" : " ") + std::string(VEXAL_BINARY) + " " + args + " 2>" + err +
      " </dev/null";
  TRun run{-1, "", ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char chunk[4096];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) run.Out.append(chunk, n);
  const int status = pclose(pipe);
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (FILE* f = std::fopen(err.c_str(), "r")) {
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) run.Err.append(chunk, n);
    std::fclose(f);
  }
  return run;
}

inline std::string LastLine(const std::string& text) {
  const size_t end = text.find_last_not_of('\n');
  if (end == std::string::npos) return "";
  const size_t start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

