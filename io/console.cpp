// The platform-independent half of the console layer: where a line ends in
// the buffered input, taking it out trimmed, and framing an output line.
#include "io/console.h"

#include <cstring>

#include "io/input_buffer.h"

TInputBuffer Input;

namespace {

int CompleteLineLength() {
  for (int i = 0; i < Input.Length; i++)
    if (Input.Bytes[i] == '\n' || Input.Bytes[i] == '\r') return i + 1;
  if (Input.Length == InputBufferSize) return InputBufferSize;
  if (Input.Closed) return Input.Length;  // a last line without its line end
  return 0;
}

}  // namespace

void WriteLine(const std::string& text) {
  std::string line;
  line.reserve(text.size() + 1);
  line += text;
  line += '\n';  // one line feed, never a carriage return, on every platform
  WriteRaw(line.data(), int(line.size()));
}

i32 InputAvailable() {
  TakeWaitingInput();
  return CompleteLineLength();
}

std::string ReadLine(int n) {
  if (n < 0) n = 0;
  if (n > Input.Length) n = Input.Length;
  // A zero byte ends the text, as it would end a C string.
  const void* zero = std::memchr(Input.Bytes, 0, size_t(n));
  const size_t textLength = zero ? size_t(static_cast<const char*>(zero) - Input.Bytes) : size_t(n);
  std::string text(Input.Bytes, textLength);
  std::memmove(Input.Bytes, Input.Bytes + n, size_t(Input.Length - n));
  Input.Length -= n;
  return Trim(text);
}

bool InputEnded() {
  TakeWaitingInput();
  return Input.Closed && Input.Length == 0;
}

std::string Trim(const std::string& s) {
  size_t begin = 0, end = s.size();
  while (begin < end && static_cast<unsigned char>(s[begin]) < 33) begin++;
  while (end > begin && static_cast<unsigned char>(s[end - 1]) < 33) end--;
  return s.substr(begin, end - begin);
}
