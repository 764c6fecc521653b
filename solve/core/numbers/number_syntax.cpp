#include "solve/core/numbers/number_syntax.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <system_error>

namespace solve {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// from_chars leaves the value alone when it is out of range; decide between
// overflow and underflow from the decimal exponent of the leading digit.
double OutOfRangeValue(std::string_view run) {
  std::size_t i = 0;
  const bool negative = run[0] == '-';
  if (run[0] == '+' || run[0] == '-') ++i;
  long long beforePoint = 0, firstNonzero = -1, digits = 0;
  bool point = false;
  for (; i < run.size() && (IsDigit(run[i]) || run[i] == '.'); ++i) {
    if (run[i] == '.') {
      point = true;
      continue;
    }
    if (firstNonzero < 0 && run[i] != '0') firstNonzero = digits;
    ++digits;
    if (!point) ++beforePoint;
  }
  long long exponent = 0;
  if (i < run.size()) {  // the exponent letter
    ++i;
    const bool minus = run[i] == '-';
    if (run[i] == '+' || run[i] == '-') ++i;
    // The exponent may have up to 25 digits; past a billion only its sign
    // matters (the run has at most 27 digits), so it saturates there.
    constexpr long long kSaturated = 1'000'000'000;
    for (; i < run.size(); ++i) {
      exponent = std::min(exponent * 10 + (run[i] - '0'), kSaturated);
    }
    if (minus) exponent = -exponent;
  }
  const bool overflow = beforePoint - 1 - firstNonzero + exponent > 0;
  const double magnitude = overflow ? std::numeric_limits<double>::infinity() : 0.0;
  return negative ? -magnitude : magnitude;
}

}  // namespace

ParsedNumber ParseNumber(std::string_view text) {
  const std::size_t limit = text.size() < kNumberRunLimit ? text.size() : kNumberRunLimit;
  std::size_t n = 0;
  if (n < limit && (text[n] == '+' || text[n] == '-')) ++n;
  bool digits = false, point = false;
  for (; n < limit; ++n) {
    if (IsDigit(text[n])) {
      digits = true;
    } else if (text[n] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  bool exponentDigits = true;
  if (n < limit && (text[n] == 'e' || text[n] == 'E')) {
    ++n;
    if (n < limit && (text[n] == '+' || text[n] == '-')) ++n;
    exponentDigits = false;
    for (; n < limit && IsDigit(text[n]); ++n) exponentDigits = true;
  }

  ParsedNumber result;
  // The length check comes first: a run cut at the limit fails whatever it
  // would have become.
  if (n >= kNumberRunLimit) {
    result.status = NumberStatus::kTooLong;
    return result;
  }
  if (!digits) return result;  // kNotANumber
  if (!exponentDigits) {
    // A cut-off exponent is more likely a damaged number than a 1 followed
    // by stray text, so it fails rather than reading as the mantissa.
    result.status = NumberStatus::kNoExponentDigits;
    return result;
  }

  const std::string_view run = text.substr(0, n);
  // from_chars takes no leading '+'.
  const std::string_view unsigned_run = run[0] == '+' ? run.substr(1) : run;
  double value = 0.0;
  const auto [end, ec] =
      std::from_chars(unsigned_run.data(), unsigned_run.data() + unsigned_run.size(), value,
                      std::chars_format::general);
  if (end != unsigned_run.data() + unsigned_run.size()) return result;  // not expected; fail safe
  if (ec == std::errc::result_out_of_range) {
    value = OutOfRangeValue(run);
  } else if (ec != std::errc()) {
    return result;
  }
  result.status = NumberStatus::kOk;
  result.value = value;
  result.length = n;
  return result;
}

}  // namespace solve
