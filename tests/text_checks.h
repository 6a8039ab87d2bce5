// Small readers for the engine's text output in tests.
#pragma once

#include <string>

// A run of decimal digits, with a leading minus sign when sign is allowed.
inline bool IsNumber(const std::string& t, bool sign = false) {
  size_t i = sign && !t.empty() && t[0] == '-' ? 1 : 0;
  if (i == t.size()) return false;
  for (; i < t.size(); i++)
    if (t[i] < '0' || t[i] > '9') return false;
  return true;
}

#include <sstream>
#include <type_traits>
#include <vector>

// A move in coordinate text: two squares and an optional promotion letter.
inline bool IsMoveText(const std::string& t) {
  if (t.size() != 4 && t.size() != 5) return false;
  for (int i : {0, 2})
    if (t[i] < 'a' || t[i] > 'h' || t[i + 1] < '1' || t[i + 1] > '8') return false;
  return t.size() == 4 || std::string("qrbn").find(t[4]) != std::string::npos;
}

// The fields of an "info depth" line read by the engine's grammar: one
// "info", single blanks, none at the end, and the fields in this order:
// depth seldepth [multipv] score cp|mate [wdl W D L] nodes nps hashfull
// [tbhits] time pv MOVE... Depth is -1 when the line breaks it.
struct TInfoLine {
  int Depth = -1;
  int SelDepth = 0, MultiPv = 0, Hashfull = 0;
  bool Mate = false, HasWdl = false;
  long Score = 0, Win = 0, Draw = 0, Loss = 0;
  unsigned long long Nodes = 0, Nps = 0, TbHits = 0, Time = 0;
  std::vector<std::string> Pv;
};

inline TInfoLine ParseInfoLine(const std::string& line) {
  TInfoLine bad, info;
  if (line.empty() || line.back() == ' ' || line.find("  ") != std::string::npos) return bad;
  std::istringstream in(line);
  std::vector<std::string> t;
  for (std::string w; in >> w;) t.push_back(w);
  size_t i = 0;
  const auto word = [&](const char* w) { return i < t.size() && t[i] == w ? (i++, true) : false; };
  const auto number = [&](auto& into, bool sign = false) {
    if (i >= t.size() || !IsNumber(t[i], sign)) return false;
    into = static_cast<std::remove_reference_t<decltype(into)>>(std::stoll(t[i++]));
    return true;
  };
  if (!word("info") || !word("depth") || !number(info.Depth) || !word("seldepth") || !number(info.SelDepth))
    return bad;
  if (word("multipv") && !number(info.MultiPv)) return bad;
  if (!word("score")) return bad;
  if (word("mate"))
    info.Mate = true;
  else if (!word("cp"))
    return bad;
  if (!number(info.Score, true)) return bad;
  if (word("wdl")) {
    info.HasWdl = true;
    if (!number(info.Win) || !number(info.Draw) || !number(info.Loss)) return bad;
  }
  if (!word("nodes") || !number(info.Nodes) || !word("nps") || !number(info.Nps) || !word("hashfull") ||
      !number(info.Hashfull))
    return bad;
  if (word("tbhits") && !number(info.TbHits)) return bad;
  if (!word("time") || !number(info.Time) || !word("pv") || i == t.size()) return bad;
  for (; i < t.size(); i++) {
    if (!IsMoveText(t[i])) return bad;
    info.Pv.push_back(t[i]);
  }
  return info;
}
