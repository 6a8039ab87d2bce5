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
