// The option table. Names are matched exactly but without regard to case;
// a spin is pulled into its range (a value that is not a number counts as
// 0), a check takes "true" or "false" in any case, a button needs no value
// and a string keeps the case of its value.
#include "engine/options.h"

#include <algorithm>

#include "io/console.h"
#include "search/threads.h"
#include "search/tablebase.h"
#include "search/tt.h"

TEngineOptions EngineOptions;

namespace {

struct TOptionValue {
  i64 Number = 0;
  bool Flag = false;
  std::string Text;
};

struct TOption {
  const char* Name;
  OptionType Type;
  i64 Default;  // a check's default is 0 or 1
  i64 Min;
  i64 Max;
  const char* DefaultText;  // a string's default
  void (*Apply)(const TOptionValue& value);
  // Declared only by a program built with the tablebase library.
  bool NeedsTablebases = false;
};

void ApplyHash(const TOptionValue& v) {
  const i64 asked = v.Number << BucketsPerMiBShift;
  const i64 got = TTResize(asked);
  // A size the machine cannot hold is not fatal: the engine says what it took.
  if (got < asked)
    WriteLine("info string Hash " + std::to_string(v.Number) + " MiB cannot be had here: the table has " +
              std::to_string(got >> BucketsPerMiBShift) + " MiB");
}

void ApplyPonder(const TOptionValue& v) { EngineOptions.Ponder = v.Flag; }

void ApplyMoveOverhead(const TOptionValue& v) { EngineOptions.MoveOverhead = i32(v.Number); }

void ApplyClearHash(const TOptionValue&) { TTClear(TTBuckets); }

void ApplyMultiPv(const TOptionValue& v) { EngineOptions.MultiPv = i32(v.Number); }

void ApplyChess960(const TOptionValue& v) { EngineOptions.Chess960 = v.Flag; }

void ApplyThreads(const TOptionValue& v) {
  const int got = SearchThreads.Resize(int(v.Number));
  // Threads that cannot be started are not fatal: the search runs with the
  // ones that could be.
  if (got < v.Number)
    WriteLine("info string Threads " + std::to_string(v.Number) + " cannot be had here: searching with " +
              std::to_string(got));
}

void ApplySyzygyPath(const TOptionValue& v) {
  // A helper still on its way out of the last search may be probing.
  SearchThreads.WaitForHelpers();
  WriteLine(TbLoadLine(v.Text, TbLoad(v.Text)));
}

void ApplySyzygyProbeDepth(const TOptionValue& v) { EngineOptions.SyzygyProbeDepth = i32(v.Number); }

void ApplySyzygy50MoveRule(const TOptionValue& v) { EngineOptions.Syzygy50MoveRule = v.Flag; }

void ApplySyzygyProbeLimit(const TOptionValue& v) { EngineOptions.SyzygyProbeLimit = i32(v.Number); }

// The "uci" reply lists them in this order.
const TOption Options[] = {
    {"Hash", OptionType::Spin, 64, HashMinMiB, HashMaxMiB, "", ApplyHash},
    {"Ponder", OptionType::Check, 1, 0, 1, "", ApplyPonder},
    {"Move Overhead", OptionType::Spin, 30, 0, 5000, "", ApplyMoveOverhead},
    {"Clear Hash", OptionType::Button, 0, 0, 0, "", ApplyClearHash},
    {"MultiPV", OptionType::Spin, 1, 1, 256, "", ApplyMultiPv},
    {"UCI_Chess960", OptionType::Check, 0, 0, 1, "", ApplyChess960},
    {"Threads", OptionType::Spin, 1, 1, MaxSearchThreads, "", ApplyThreads},
    {"SyzygyPath", OptionType::String, 0, 0, 0, "<empty>", ApplySyzygyPath, true},
    {"SyzygyProbeDepth", OptionType::Spin, 1, 1, 100, "", ApplySyzygyProbeDepth, true},
    {"Syzygy50MoveRule", OptionType::Check, 1, 0, 1, "", ApplySyzygy50MoveRule, true},
    {"SyzygyProbeLimit", OptionType::Spin, 7, 0, 7, "", ApplySyzygyProbeLimit, true},
};

bool Declared(const TOption& o) { return !o.NeedsTablebases || TbCompiledIn(); }

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

std::string OptionLine(const TOption& o) {
  std::string line = std::string("option name ") + o.Name + " type ";
  switch (o.Type) {
    case OptionType::Spin:
      return line + "spin default " + std::to_string(o.Default) + " min " + std::to_string(o.Min) + " max " +
             std::to_string(o.Max);
    case OptionType::Check:
      return line + "check default " + (o.Default != 0 ? "true" : "false");
    case OptionType::Button:
      return line + "button";
    case OptionType::String:
      return line + "string default " + o.DefaultText;
  }
  return line;
}

// Reads the value text for the option's type; false when it gives none.
bool ReadValue(const TOption& o, bool hasValue, const std::string& text, TOptionValue& value) {
  switch (o.Type) {
    case OptionType::Spin: {
      if (!hasValue || text.empty()) return false;
      i32 n = 0;  // stays 0 when the text is not a number
      ParseInt32(text, n);
      value.Number = std::clamp(i64(n), o.Min, o.Max);
      return true;
    }
    case OptionType::Check:
      if (SameIgnoringCase(text, "true")) {
        value.Flag = true;
      } else if (SameIgnoringCase(text, "false")) {
        value.Flag = false;
      } else {
        return false;
      }
      return true;
    case OptionType::Button:
      return true;
    case OptionType::String:
      if (!hasValue) return false;
      value.Text = text;
      return true;
  }
  return false;
}

bool IsBlank(char c) { return static_cast<unsigned char>(c) < 33; }

}  // namespace

std::vector<std::string> SplitWords(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) i++;
    size_t j = i;
    while (j < line.size() && !IsBlank(line[j])) j++;
    if (j > i) words.push_back(line.substr(i, j - i));
    i = j;
  }
  return words;
}

bool ParseInt32(const std::string& word, i32& value) {
  size_t i = 0;
  const bool negative = !word.empty() && word[0] == '-';
  if (negative) i = 1;
  if (i == word.size()) return false;
  i64 magnitude = 0;
  const i64 limit = negative ? i64(2147483648LL) : i64(2147483647LL);
  for (; i < word.size(); i++) {
    if (word[i] < '0' || word[i] > '9') return false;
    magnitude = magnitude * 10 + (word[i] - '0');
    if (magnitude > limit) return false;
  }
  value = i32(negative ? -magnitude : magnitude);
  return true;
}

bool ParseCount(const std::string& word, u64& value) {
  if (word.empty() || word.size() > 20) return false;
  u64 n = 0;
  for (const char c : word) {
    if (c < '0' || c > '9') return false;
    const u64 digit = u64(c - '0');
    if (n > (~u64(0) - digit) / 10) return false;
    n = n * 10 + digit;
  }
  value = n;
  return true;
}

void WriteOptionLines() {
  for (const TOption& o : Options)
    if (Declared(o)) WriteLine(OptionLine(o));
}

void SetOptionCommand(const std::string& line) {
  // setoption name NAME... [value VALUE...]: the name is every word up to
  // "value", the value the rest of the line as it was sent.
  const std::vector<std::string> words = SplitWords(line);
  if (words.size() < 3 || words[0] != "setoption" || !SameIgnoringCase(words[1], "name")) return;
  std::string name;
  size_t i = 2;
  for (; i < words.size() && !SameIgnoringCase(words[i], "value"); i++) name += (name.empty() ? "" : " ") + words[i];
  const bool hasValue = i < words.size();
  std::string text;
  if (hasValue) {
    // The value keeps its inner blanks and its case (a folder's path).
    size_t at = 0;
    for (size_t w = 0; w <= i; w++) {
      at = line.find(words[w], at);
      at += words[w].size();
    }
    text = Trim(line.substr(at));
  }
  for (const TOption& o : Options) {
    if (!Declared(o) || !SameIgnoringCase(name, o.Name)) continue;
    TOptionValue value;
    if (ReadValue(o, hasValue, text, value)) o.Apply(value);
    return;
  }
}
