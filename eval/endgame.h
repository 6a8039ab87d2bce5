// Endgame knowledge: drawishness scale factors per material, recognised
// dead draws, the bishop-and-knight mate and king proximity without pawns.
#pragma once

#include "eval/material.h"

// Wmul and Bmul (tenths, 0..14) for the material described by c.
void ScaleFactors(const TMatCounts& c, u8& wmul, u8& bmul);

// Chebyshev distance between two squares.
i32 KingDistance(int a, int b);

extern const i32 KingProximity[8];  // by king distance 0..7
extern const i32 MatingLightCorner[64];  // by square of the defending king
extern const i32 MatingDarkCorner[64];

// EvaluateEndgame is declared in eval/material.h.
