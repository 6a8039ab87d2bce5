// Endgame knowledge: drawishness scale factors per material, recognised
// dead draws, the bishop-and-knight mate and king proximity without pawns.
#pragma once

#include <array>

#include "eval/material.h"

// Wmul and Bmul (tenths, 0..14) for the material described by c.
void ScaleFactors(const TMatCounts& c, u8& wmul, u8& bmul);

// Chebyshev distance between two squares.
i32 KingDistance(int a, int b);

extern const i32 KingProximity[8];  // by king distance 0..7

// Mating tables by square of the defending king: the further from the
// corner the bishop controls, the smaller the value, 100 in those corners.
constexpr std::array<i32, 64> MakeMatingTable(bool lightCorner) {
  std::array<i32, 64> t{};
  for (int s = 0; s < 64; ++s) {
    const int f = s & 7, r = s >> 3;
    const int d = lightCorner ? f - r : f + r - 7;
    t[s] = 20 + 10 * (d < 0 ? -d : d);
  }
  if (lightCorner)
    t[56] = t[7] = 100;  // a8, h1
  else
    t[0] = t[63] = 100;  // a1, h8
  return t;
}
inline constexpr std::array<i32, 64> MatingLightCorner = MakeMatingTable(true);
inline constexpr std::array<i32, 64> MatingDarkCorner = MakeMatingTable(false);

// EvaluateEndgame is declared in eval/material.h.
