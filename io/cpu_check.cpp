// The processor check of a program built for one x86 level. A program
// compiled for x86-64-v3 dies with an illegal instruction on an older
// processor, perhaps inside a static initialiser, before anything could say
// why. So this file is compiled for the baseline of its architecture
// (whatever level the rest of the program has), outside link-time
// optimisation, and runs as the first constructor of the program: when the
// processor or the system lacks a feature of the level, it writes one line
// to standard error and one "info string" line (for a GUI that shows only
// the engine's protocol) naming the level to use instead, and exits with
// code 1. It calls only the system, never the C++ runtime, which is not yet
// set up. VEXAL_LEVEL is 0 for the baseline (no check), 1 for x86-64-v2 or
// the 32-bit POPCNT level, 2 for x86-64-v3.
#if defined(VEXAL_LEVEL) && VEXAL_LEVEL > 0 && (defined(__x86_64__) || defined(__i386__))

#include <cpuid.h>
#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

enum : unsigned {
  FeatPopcnt = 1u << 0,
  FeatSse3 = 1u << 1,
  FeatSsse3 = 1u << 2,
  FeatSse41 = 1u << 3,
  FeatSse42 = 1u << 4,
  FeatCx16 = 1u << 5,
  FeatLahf = 1u << 6,
  FeatAvx = 1u << 7,
  FeatAvx2 = 1u << 8,
  FeatBmi1 = 1u << 9,
  FeatBmi2 = 1u << 10,
  FeatFma = 1u << 11,
  FeatF16c = 1u << 12,
  FeatLzcnt = 1u << 13,
  FeatMovbe = 1u << 14,
  FeatAvxState = 1u << 15,  // the system saves the YMM registers on a switch
};

struct TFeatureName {
  unsigned Bit;
  const char* Name;
};

constexpr TFeatureName FeatureNames[] = {
    {FeatPopcnt, "POPCNT"}, {FeatSse3, "SSE3"},   {FeatSsse3, "SSSE3"},  {FeatSse41, "SSE4.1"},
    {FeatSse42, "SSE4.2"},  {FeatCx16, "CMPXCHG16B"}, {FeatLahf, "LAHF-SAHF"}, {FeatAvx, "AVX"},
    {FeatAvx2, "AVX2"},     {FeatBmi1, "BMI1"},   {FeatBmi2, "BMI2"},    {FeatFma, "FMA"},
    {FeatF16c, "F16C"},     {FeatLzcnt, "LZCNT"}, {FeatMovbe, "MOVBE"},  {FeatAvxState, "the system's saving of the AVX state"},
};

struct TLevel {
  const char* Name;
  unsigned Needs;
};

#ifdef __x86_64__
constexpr unsigned V2 = FeatPopcnt | FeatSse3 | FeatSsse3 | FeatSse41 | FeatSse42 | FeatCx16 | FeatLahf;
constexpr TLevel Levels[] = {
    {"x86-64", 0},
    {"x86-64-v2", V2},
    {"x86-64-v3", V2 | FeatAvx | FeatAvx2 | FeatBmi1 | FeatBmi2 | FeatFma | FeatF16c | FeatLzcnt | FeatMovbe |
                      FeatAvxState},
};
#else
constexpr TLevel Levels[] = {
    {"i686", 0},
    {"i686-popcnt", FeatPopcnt},
};
#endif
constexpr int LevelCount = int(sizeof(Levels) / sizeof(Levels[0]));
static_assert(VEXAL_LEVEL < LevelCount, "no such level on this architecture");

unsigned DetectFeatures() {
  unsigned a, b, c, d, found = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return 0;
  if (c & bit_SSE3) found |= FeatSse3;
  if (c & bit_SSSE3) found |= FeatSsse3;
  if (c & bit_SSE4_1) found |= FeatSse41;
  if (c & bit_SSE4_2) found |= FeatSse42;
  if (c & bit_POPCNT) found |= FeatPopcnt;
  if (c & bit_CMPXCHG16B) found |= FeatCx16;
  if (c & bit_AVX) found |= FeatAvx;
  if (c & bit_FMA) found |= FeatFma;
  if (c & bit_F16C) found |= FeatF16c;
  if (c & bit_MOVBE) found |= FeatMovbe;
  if (c & bit_OSXSAVE) {
    // XGETBV by its bytes: the mnemonic would need the XSAVE target flag,
    // which this file must not be compiled with.
    unsigned lo, hi;
    __asm__ volatile(".byte 0x0f, 0x01, 0xd0" : "=a"(lo), "=d"(hi) : "c"(0));
    if ((lo & 6) == 6) found |= FeatAvxState;  // XMM and YMM state
  }
  if (__get_cpuid_count(7, 0, &a, &b, &c, &d)) {
    if (b & bit_AVX2) found |= FeatAvx2;
    if (b & bit_BMI) found |= FeatBmi1;
    if (b & bit_BMI2) found |= FeatBmi2;
  }
  if (__get_cpuid(0x80000001, &a, &b, &c, &d)) {
    if (c & bit_LAHF_LM) found |= FeatLahf;
    if (c & bit_ABM) found |= FeatLzcnt;
  }
#ifndef __x86_64__
  found |= FeatLahf | FeatCx16;  // not part of any 32-bit level
#endif
  return found;
}

// The switch the tests use to try the check on a processor that has the
// level: VEXAL_TEST_CPU_LEVEL=NAME makes the check see only the features of
// level NAME.
unsigned TestFeatures(unsigned found) {
#ifdef _WIN32
  char name[32];
  const DWORD n = GetEnvironmentVariableA("VEXAL_TEST_CPU_LEVEL", name, sizeof name);
  if (n == 0 || n >= sizeof name) return found;
#else
  const char* name = getenv("VEXAL_TEST_CPU_LEVEL");
  if (name == nullptr) return found;
#endif
  for (const TLevel& level : Levels)
    if (strcmp(level.Name, name) == 0) return found & level.Needs;
  return found;
}

struct TLine {
  char Text[400];
  size_t Length = 0;
  void Add(const char* s) {
    while (*s && Length + 1 < sizeof Text) Text[Length++] = *s++;
  }
};

void WriteAll(bool error, const TLine& line) {
#ifdef _WIN32
  HANDLE h = GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  DWORD written;
  if (h != INVALID_HANDLE_VALUE && h != nullptr) WriteFile(h, line.Text, DWORD(line.Length), &written, nullptr);
#else
  size_t done = 0;
  while (done < line.Length) {
    const ssize_t n = write(error ? 2 : 1, line.Text + done, line.Length - done);
    if (n <= 0) break;
    done += size_t(n);
  }
#endif
}

[[noreturn]] void Exit1() {
#ifdef _WIN32
  ExitProcess(1);
#else
  _exit(1);
#endif
}

__attribute__((constructor(101))) void CheckProcessorLevel() {
  const TLevel& level = Levels[VEXAL_LEVEL];
  const unsigned found = TestFeatures(DetectFeatures());
  const unsigned missing = level.Needs & ~found;
  if (missing == 0) return;
  int fits = 0;
  for (int i = 0; i < LevelCount; i++)
    if ((Levels[i].Needs & ~found) == 0) fits = i;

  TLine lacks;
  for (const TFeatureName& f : FeatureNames)
    if (missing & f.Bit) {
      lacks.Add(lacks.Length ? ", " : "");
      lacks.Add(f.Name);
    }
  lacks.Text[lacks.Length] = 0;

  TLine error;
  error.Add("Vexal5: this program is built for ");
  error.Add(level.Name);
  error.Add(", but this processor or system lacks ");
  error.Add(lacks.Text);
  error.Add(": use the ");
  error.Add(Levels[fits].Name);
  error.Add(" program instead\n");
  WriteAll(true, error);

  TLine info;
  info.Add("info string this processor cannot run the ");
  info.Add(level.Name);
  info.Add(" program (it lacks ");
  info.Add(lacks.Text);
  info.Add("): use the ");
  info.Add(Levels[fits].Name);
  info.Add(" program\n");
  WriteAll(false, info);
  Exit1();
}

}  // namespace

#endif
