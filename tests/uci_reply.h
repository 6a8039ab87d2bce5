// The exact reply to "uci" as a GUI reads it: the identification, every
// option line in the table's order, and "uciok". One copy for the tests
// that drive the program on Linux and those that drive it on Windows.
#pragma once

#include <string>

#include "store/tablebase.h"

inline std::string ExpectedUciReply() {
  // Built by appending: GCC 12 warns falsely about some chains of string +.
  const bool wide = sizeof(void*) == 8;
  std::string reply = "id name Vexal 5.2.0";
  reply += wide ? "(64)" : "(32)";
  reply += "\nid author Velmor\n";
  reply += "option name Hash type spin default 64 min 8 max ";
  reply += wide ? "32768\n" : "2048\n";
  reply += "option name Ponder type check default true\n";
  reply += "option name Move Overhead type spin default 30 min 0 max 5000\n";
  reply += "option name Clear Hash type button\n";
  reply += "option name MultiPV type spin default 1 min 1 max 256\n";
  reply += "option name UCI_Chess960 type check default false\n";
  reply += "option name Threads type spin default 1 min 1 max ";
  reply += wide ? "256\n" : "64\n";
  reply += "option name UCI_LimitStrength type check default false\n";
  reply += "option name UCI_Elo type spin default 1350 min 1350 max 2850\n";
  reply += "option name Skill Level type spin default 20 min 0 max 20\n";
  // Only a program built with the tablebase library declares these.
  if (TbCompiledIn()) {
    reply += "option name SyzygyPath type string default <empty>\n";
    reply += "option name SyzygyProbeDepth type spin default 1 min 1 max 100\n";
    reply += "option name Syzygy50MoveRule type check default true\n";
    reply += "option name SyzygyProbeLimit type spin default 7 min 0 max 7\n";
  }
  reply += "option name OwnBook type check default false\n";
  reply += "option name BookFile type string default <empty>\n";
  reply += "option name Book Best Move type check default false\n";
  reply += "option name UCI_ShowWDL type check default false\n";
  reply += "option name Debug Log File type string default <empty>\n";
  reply += "uciok\n";
  return reply;
}
