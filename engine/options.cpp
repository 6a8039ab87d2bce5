// The option table. Names are matched exactly but without regard to case;
// a spin is pulled into its range (a value that is not a number counts as
// 0), a check takes "true" or "false" in any case, a button needs no value
// and a string keeps the case of its value.
#include "engine/options.h"

#include <algorithm>

#include "book/bookfile.h"
#include "io/console.h"
#include "search/strength.h"
#include "search/threads.h"
#include "store/tablebase.h"
#include "store/tt.h"
#include "tree/worker.h"

TEngineOptions EngineOptions;
TBook OpeningBook;

namespace {

// A row names the field its value goes to (one member pointer, of its
// type; a button has none) and, where setting it does more than store the
// value, what else it does. The default is the field's initialiser.
struct TOption {
  const char* Name;
  OptionType Type;
  i32 TEngineOptions::*Number = nullptr;
  bool TEngineOptions::*Flag = nullptr;
  std::string TEngineOptions::*Text = nullptr;
  i64 Min = 0;
  i64 Max = 0;
  void (*Apply)() = nullptr;
  // Declared only by a program built with the tablebase library.
  bool NeedsTablebases = false;
  // A value above the largest is said to be taken as the largest.
  bool TellsWhenCapped = false;
};

constexpr TOption TellingWhenCapped(TOption o) {
  o.TellsWhenCapped = true;
  return o;
}

constexpr TOption Spin(const char* name, i32 TEngineOptions::*field, i64 min, i64 max, void (*apply)() = nullptr,
                       bool tablebases = false) {
  return {name, OptionType::Spin, field, nullptr, nullptr, min, max, apply, tablebases};
}
constexpr TOption Check(const char* name, bool TEngineOptions::*field, bool tablebases = false) {
  return {name, OptionType::Check, nullptr, field, nullptr, 0, 1, nullptr, tablebases};
}
constexpr TOption Text(const char* name, std::string TEngineOptions::*field, void (*apply)(), bool tablebases) {
  return {name, OptionType::String, nullptr, nullptr, field, 0, 0, apply, tablebases};
}
constexpr TOption Button(const char* name, void (*apply)()) {
  return {name, OptionType::Button, nullptr, nullptr, nullptr, 0, 0, apply, false};
}

void ApplyHash() {
  const i64 asked = i64(EngineOptions.Hash) << BucketsPerMiBShift;
  const i64 got = TTResize(asked);
  // A size the machine cannot hold is not fatal: the engine says what it took.
  if (got < asked)
    WriteLine("info string Hash " + std::to_string(EngineOptions.Hash) + " MiB cannot be had here: the table has " +
              std::to_string(got >> BucketsPerMiBShift) + " MiB");
}

void ClearHash() { TTClear(TTBuckets); }

void ApplyThreads() {
  const int asked = EngineOptions.Threads;
  const int got = SearchThreads.Resize(asked);
  // Threads that cannot be started are not fatal: the search runs with the
  // ones that could be.
  if (got < asked)
    WriteLine("info string Threads " + std::to_string(asked) + " cannot be had here: searching with " +
              std::to_string(got));
}

void ApplySyzygyPath() {
  // A helper still on its way out of the last search may be probing.
  SearchThreads.WaitForHelpers();
  WriteLine(TbLoadLine(EngineOptions.SyzygyPath, TbLoad(EngineOptions.SyzygyPath)));
}

// A file that is no good book is reported once, here; the engine then plays
// without a book until another file is set.
void ApplyBookFile() {
  const std::string& path = EngineOptions.BookFile;
  OpeningBook.Close();
  if (path.empty() || path == "<empty>") return;
  std::string reason;
  if (!OpeningBook.Open(path, reason)) WriteLine("info string BookFile " + path + " " + reason + ": playing without a book");
}

// A log that cannot be opened is said once, here; the engine goes on
// without one.
void ApplyDebugLog() {
  const std::string& path = EngineOptions.DebugLogFile;
  if (!SetDebugLog(path)) WriteLine("info string Debug Log File " + path + " cannot be opened: no log is written");
}

// The "uci" reply lists them in this order.
const TOption Options[] = {
    Spin("Hash", &TEngineOptions::Hash, HashMinMiB, HashMaxMiB, ApplyHash),
    Check("Ponder", &TEngineOptions::Ponder),
    Spin("Move Overhead", &TEngineOptions::MoveOverhead, 0, 5000),
    Button("Clear Hash", ClearHash),
    Spin("MultiPV", &TEngineOptions::MultiPv, 1, MaxMultiPv),
    Check("UCI_Chess960", &TEngineOptions::Chess960),
    TellingWhenCapped(Spin("Threads", &TEngineOptions::Threads, 1, MaxSearchThreads, ApplyThreads)),
    Check("UCI_LimitStrength", &TEngineOptions::LimitStrength),
    Spin("UCI_Elo", &TEngineOptions::Elo, StrengthEloMin, StrengthEloMax),
    Spin("Skill Level", &TEngineOptions::SkillLevel, 0, SkillLevelMax),
    Text("SyzygyPath", &TEngineOptions::SyzygyPath, ApplySyzygyPath, true),
    Spin("SyzygyProbeDepth", &TEngineOptions::SyzygyProbeDepth, 1, 100, nullptr, true),
    Check("Syzygy50MoveRule", &TEngineOptions::Syzygy50MoveRule, true),
    Spin("SyzygyProbeLimit", &TEngineOptions::SyzygyProbeLimit, 0, 7, nullptr, true),
    Check("OwnBook", &TEngineOptions::OwnBook),
    Text("BookFile", &TEngineOptions::BookFile, ApplyBookFile, false),
    Check("Book Best Move", &TEngineOptions::BookBestMove),
    Check("UCI_ShowWDL", &TEngineOptions::ShowWdl),
    Text("Debug Log File", &TEngineOptions::DebugLogFile, ApplyDebugLog, false),
};

const TEngineOptions Defaults;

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
      return line + "spin default " + std::to_string(Defaults.*o.Number) + " min " + std::to_string(o.Min) +
             " max " + std::to_string(o.Max);
    case OptionType::Check:
      return line + "check default " + (Defaults.*o.Flag ? "true" : "false");
    case OptionType::Button:
      return line + "button";
    case OptionType::String:
      return line + "string default " + Defaults.*o.Text;
  }
  return line;
}

// Stores the value text in the option's field; false when it gives none
// for the option's type (the field then keeps its value).
bool StoreValue(const TOption& o, bool hasValue, const std::string& text) {
  switch (o.Type) {
    case OptionType::Spin: {
      if (!hasValue || text.empty()) return false;
      i32 n = 0;  // stays 0 when the text is not a number
      ParseInt32(text, n);
      EngineOptions.*o.Number = i32(std::clamp(i64(n), o.Min, o.Max));
      if (o.TellsWhenCapped && i64(n) > o.Max)
        WriteLine(std::string("info string ") + o.Name + " " + text + " is above the largest: taken as " +
                  std::to_string(o.Max));
      return true;
    }
    case OptionType::Check:
      if (SameIgnoringCase(text, "true")) {
        EngineOptions.*o.Flag = true;
      } else if (SameIgnoringCase(text, "false")) {
        EngineOptions.*o.Flag = false;
      } else {
        return false;
      }
      return true;
    case OptionType::Button:
      return true;
    case OptionType::String:
      if (!hasValue) return false;
      EngineOptions.*o.Text = text;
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
    if (StoreValue(o, hasValue, text) && o.Apply != nullptr) o.Apply();
    return;
  }
}
