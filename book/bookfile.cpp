// Reading a book file: positioned reads of single entries through stdio,
// with 64-bit offsets on every platform so that no size is too big.
#include "book/bookfile.h"

#include <cerrno>
#include <cstring>

namespace {

bool SeekTo(std::FILE* file, u64 offset) {
#if defined(_WIN32)
  return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0;
#elif defined(__GLIBC__)
  return fseeko64(file, static_cast<off64_t>(offset), SEEK_SET) == 0;
#else
  return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

// The size in bytes, or -1 when the file cannot be measured.
i64 FileSize(std::FILE* file) {
#if defined(_WIN32)
  if (_fseeki64(file, 0, SEEK_END) != 0) return -1;
  return _ftelli64(file);
#elif defined(__GLIBC__)
  if (fseeko64(file, 0, SEEK_END) != 0) return -1;
  return ftello64(file);
#else
  if (fseeko(file, 0, SEEK_END) != 0) return -1;
  return ftello(file);
#endif
}

u64 BigEndian(const unsigned char* bytes, int count) {
  u64 value = 0;
  for (int i = 0; i < count; i++) value = (value << 8) | bytes[i];
  return value;
}

bool ReadRaw(std::FILE* file, u64 index, unsigned char (&bytes)[BookEntryBytes]) {
  return SeekTo(file, index * BookEntryBytes) && std::fread(bytes, 1, BookEntryBytes, file) == BookEntryBytes;
}

TBookEntry Decode(const unsigned char (&bytes)[BookEntryBytes]) {
  return {BigEndian(bytes, 8), uint16_t(BigEndian(bytes + 8, 2)), uint16_t(BigEndian(bytes + 10, 2)),
          u32(BigEndian(bytes + 12, 4))};
}

bool IsTextByte(unsigned char c) { return (c >= 0x20 && c < 0x7F) || (c >= '\t' && c <= '\r'); }

// Whether the file starts with text (a PGN or a list of moves set by
// mistake), whatever its size: then that is the reason to give.
bool StartsWithText(std::FILE* file, i64 size) {
  unsigned char head[64];
  const size_t want = size < i64(sizeof head) ? size_t(size) : sizeof head;
  if (!SeekTo(file, 0) || std::fread(head, 1, want, file) != want) return false;
  for (size_t i = 0; i < want; i++)
    if (!IsTextByte(head[i])) return false;
  return true;
}

// A sample of the entries, spread evenly from the first to the last, must
// look like a book: not all of it text, keys that never go down, and only
// moves a book can hold (no promotion code past the queen's).
bool SampleLooksLikeBook(std::FILE* file, u64 count, std::string& reason) {
  constexpr int Intervals = 64;
  const u64 step = count > Intervals ? (count - 1) / Intervals : 1;
  bool allText = true;
  u64 previousKey = 0;
  bool badMove = false, unordered = false;
  for (int i = 0; i <= Intervals; i++) {
    const u64 index = i == Intervals || u64(i) * step >= count ? count - 1 : u64(i) * step;
    unsigned char bytes[BookEntryBytes];
    if (!ReadRaw(file, index, bytes)) {
      reason = "cannot be read";
      return false;
    }
    for (unsigned char c : bytes) allText = allText && IsTextByte(c);
    const TBookEntry entry = Decode(bytes);
    if (i > 0 && entry.Key < previousKey) unordered = true;
    if ((entry.MoveCode >> 12) > 4) badMove = true;
    previousKey = entry.Key;
    if (index == count - 1) break;
  }
  if (allText) {
    reason = "holds text, not book entries";
  } else if (unordered) {
    reason = "its keys are not in ascending order, so it is no book";
  } else if (badMove) {
    reason = "holds move codes no book writes, so it is no book";
  } else {
    return true;
  }
  return false;
}

}  // namespace

TBook::~TBook() { Close(); }

void TBook::Close() {
  if (File != nullptr) std::fclose(File);
  File = nullptr;
  Count = 0;
}

bool TBook::Open(const std::string& path, std::string& reason) {
  Close();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    reason = std::string("cannot be opened (") + std::strerror(errno) + ")";
    return false;
  }
  const i64 size = FileSize(file);
  if (size < 0) {
    reason = "cannot be read";
  } else if (size == 0) {
    reason = "is empty";
  } else if (size % BookEntryBytes != 0 && StartsWithText(file, size)) {
    reason = "holds text, not book entries";
  } else if (size % BookEntryBytes != 0) {
    reason = "is cut short: " + std::to_string(size) + " bytes is not a whole number of 16-byte entries";
  } else if (SampleLooksLikeBook(file, u64(size) / BookEntryBytes, reason)) {
    File = file;
    Count = u64(size) / BookEntryBytes;
    return true;
  }
  std::fclose(file);
  return false;
}

bool TBook::ReadEntry(u64 index, TBookEntry& entry) const {
  unsigned char bytes[BookEntryBytes];
  if (File == nullptr || index >= Count || !ReadRaw(File, index, bytes)) return false;
  entry = Decode(bytes);
  return true;
}

int TBook::FindEntries(u64 key, TBookEntry* out, int max) const {
  // The first entry whose key is not below key.
  u64 low = 0, high = Count;
  TBookEntry entry;
  while (low < high) {
    const u64 middle = low + (high - low) / 2;
    if (!ReadEntry(middle, entry)) return 0;
    if (entry.Key < key)
      low = middle + 1;
    else
      high = middle;
  }
  int found = 0;
  for (u64 index = low; found < max && ReadEntry(index, entry) && entry.Key == key; index++) out[found++] = entry;
  return found;
}
