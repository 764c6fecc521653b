// LeadingNumber against a plain reading of its rule: drop blanks, tabs and
// line feeds; take an optional sign, digits with at most one point and an
// exponent that has digits; convert with strtod and saturate at +-DBL_MAX.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "workbench/engine/number_text.h"

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

double Expected(const std::string& text) {
  std::string s;
  for (char c : text) {
    if (c != ' ' && c != '\t' && c != '\n') s += c;
  }
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  int digits = 0;
  bool point = false;
  for (; i < s.size(); ++i) {
    if (IsDigit(s[i])) {
      ++digits;
    } else if (s[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return 0.0;
  std::size_t end = i;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    std::size_t k = j;
    while (k < s.size() && IsDigit(s[k])) ++k;
    if (k > j) end = k;
  }
  const double v = std::strtod(s.substr(0, end).c_str(), nullptr);
  return std::isinf(v) ? std::copysign(DBL_MAX, v) : v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const double got = velna::LeadingNumber(text);
  const double want = Expected(text);
  if (std::memcmp(&got, &want, sizeof got) != 0) {
    std::fprintf(stderr, "LeadingNumber(\"%s\") = %.17g, expected %.17g\n", text.c_str(), got,
                 want);
    std::abort();
  }
  return 0;
}
