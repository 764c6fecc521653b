// The number texts against printf, and read back by LeadingNumber.
// SignedNumberText is "%.15G" with a leading blank for values >= 0 and no
// zero before the point; ScientificText is "%.2E" (0 for either zero) with
// the pattern's tail. Lengths stay within what the files and boxes expect.
//
// Input: eight bytes of a double, then a pattern for ScientificText.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "workbench/engine/number_text.h"

namespace {

[[noreturn]] void Fail(const char* what, double x, const std::string& got,
                       const std::string& want) {
  std::fprintf(stderr, "%s for %a (%.17g): \"%s\", expected \"%s\"\n", what, x, x, got.c_str(),
               want.c_str());
  std::abort();
}

std::string Printf(const char* format, double x) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, x);
  return buffer;
}

bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

double Saturated(double v) {
  return std::isinf(v) ? std::copysign(DBL_MAX, v) : v;
}

void CheckSigned(double x) {
  const std::string got = velna::SignedNumberText(x);
  std::string want;
  if (std::isnan(x)) {
    want = " NAN";
  } else {
    std::string digits = Printf("%.15G", std::fabs(x));
    if (digits.rfind("0.", 0) == 0) digits.erase(0, 1);
    want = (std::signbit(x) && x != 0 ? "-" : " ") + digits;
  }
  if (got != want) Fail("SignedNumberText", x, got, want);
  if (got.size() > 22) Fail("SignedNumberText too long", x, got, want);
  if (std::isfinite(x)) {
    const double back = velna::LeadingNumber(got);
    const double rounded = Saturated(std::strtod(Printf("%.15G", x).c_str(), nullptr));
    if (!SameBits(back, x == 0 ? 0.0 : rounded))
      Fail("SignedNumberText reads back otherwise", x, got, want);
  }
}

void CheckScientific(double x, std::string_view pattern) {
  std::string want;
  if (std::isnan(x)) {
    want = "NAN";
  } else if (std::isinf(x)) {
    want = x > 0 ? "INF" : "-INF";
  } else {
    want = x == 0 ? "0.00E+00" : Printf("%.2E", x);
  }
  const std::string plain = velna::ScientificText(x, "0.00E+00");
  if (plain != want) Fail("ScientificText", x, plain, want);
  if (plain.size() > 10) Fail("ScientificText too long", x, plain, want);
  std::string appended = "x";
  velna::AppendScientificText(appended, x);
  if (appended != "x" + want) Fail("AppendScientificText", x, appended, "x" + want);
  if (velna::ScientificText(x, "0.00E+00  ") != want + "  ")
    Fail("ScientificText with blanks", x, velna::ScientificText(x, "0.00E+00  "), want + "  ");

  const std::string patterned = velna::ScientificText(x, pattern);
  const std::string patternWant =
      pattern.substr(0, 8) == "0.00E+00" ? want + std::string(pattern.substr(8)) : "";
  if (patterned != patternWant) Fail("ScientificText with a pattern", x, patterned, patternWant);

  if (std::isfinite(x)) {
    const double back = velna::LeadingNumber(plain);
    const double rounded = x == 0 ? 0.0 : Saturated(std::strtod(want.c_str(), nullptr));
    if (!SameBits(back, rounded)) Fail("ScientificText reads back otherwise", x, plain, want);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  double x;
  std::memcpy(&x, data, sizeof x);
  // Patterns that begin right are rare in random bytes; a flag makes one.
  std::string pattern(reinterpret_cast<const char*>(data) + 8, size - 8);
  if (!pattern.empty() && (pattern[0] & 1)) pattern = "0.00E+00" + pattern.substr(1);
  CheckSigned(x);
  CheckScientific(x, pattern);
  return 0;
}
