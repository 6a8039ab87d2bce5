// An opening book file, read entry by entry where it lies: a book of any
// size costs a handful of reads per lookup and no memory for its contents.
#pragma once

#include <cstdio>
#include <string>

#include "core/types.h"

// One 16-byte entry, stored big-endian: the position's key, the move (to
// square bits 0-5, from square bits 6-11, promotion bits 12-14 as 1 knight
// .. 4 queen), the weight and a learning word nothing here reads.
struct TBookEntry {
  u64 Key;
  uint16_t MoveCode;
  uint16_t Weight;
  u32 Learn;
};

constexpr int BookEntryBytes = 16;

// The file stays open while the book is in use; entries sorted by key are
// found by binary search over their indexes.
class TBook {
 public:
  TBook() = default;
  ~TBook();
  TBook(const TBook&) = delete;
  TBook& operator=(const TBook&) = delete;

  // Opens the book at path, closing any book held before. A file that is
  // missing, unreadable, empty, not a whole number of entries, or that in a
  // sample of its entries holds text, keys out of order or moves no book
  // writes, is refused: the result is false, the book stays closed and
  // reason says why in a few words.
  bool Open(const std::string& path, std::string& reason);
  void Close();
  bool IsOpen() const { return File != nullptr; }
  u64 EntryCount() const { return Count; }

  // Entry index (from 0); false when it lies past the end or the read fails.
  bool ReadEntry(u64 index, TBookEntry& entry) const;
  // The entries of key in the order of the file, at most max of them, into
  // out; returns how many.
  int FindEntries(u64 key, TBookEntry* out, int max) const;

 private:
  std::FILE* File = nullptr;
  u64 Count = 0;
};
