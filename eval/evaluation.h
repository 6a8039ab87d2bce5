// Static evaluation of a position.
#pragma once

#include "board/board.h"

// Allocates the material and pawn hashes and fills the evaluation's derived
// tables; part of start-up.
void InitEvalTables();

struct TPawnHash;
struct TMatHash;

// The pawn and material caches of one search thread. The evaluation reads
// the caches its thread is bound to: the thread that starts the program
// has its own from start-up, and every other search thread binds those of
// its worker before it searches, so that no two threads share a cache.
// Both lie in one block of large pages, since they are probed at random:
// the pawn cache first, so that Pawns is the block.
struct TEvalCaches {
  TPawnHash* Pawns = nullptr;
  TMatHash* Materials = nullptr;

  TEvalCaches() = default;
  TEvalCaches(const TEvalCaches&) = delete;
  TEvalCaches& operator=(const TEvalCaches&) = delete;
  ~TEvalCaches();
  // Zero-filled caches of the sizes the evaluation indexes; false (and
  // none) when the memory cannot be had.
  bool Allocate();
  // Makes the calling thread's evaluation use them.
  void Bind() const;
};

// The caches the calling thread evaluates with, to hand to a thread that
// evaluates in its place (the two never evaluate at the same time).
struct TCacheView {
  TPawnHash* Pawns;
  TMatHash* Materials;
};
TCacheView BoundCaches();
void BindCaches(const TCacheView& view);

// Score for the side to move; danger receives the king-attack measure 0..255.
i32 Evaluate(const TBoard& board, i32& danger);
// Starts loading the pawn and material cache entries of the position, so
// that a node about to probe the transposition table waits for the three
// loads from memory at once rather than one after another.
void PrefetchEvalCaches(const TBoard& board);
