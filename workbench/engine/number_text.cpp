#include "workbench/engine/number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace velna {

namespace {

bool IsIgnored(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

constexpr std::string_view kScientificPattern = "0.00E+00";

}  // namespace

double LeadingNumber(std::string_view text) {
  // Collect the number in a normal form "-ddd.ddde-ddd" for from_chars, which
  // takes no "+" and no leading blanks and is independent of the locale.
  std::string mantissa;
  std::string exponent;
  bool negative = false;
  bool seenSign = false, seenPoint = false, seenDigit = false;
  bool inExponent = false, seenExpSign = false, seenExpDigit = false;
  std::size_t i = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (IsIgnored(c)) continue;
    if (!inExponent) {
      if ((c == '+' || c == '-') && !seenSign && !seenPoint && !seenDigit) {
        seenSign = true;
        negative = c == '-';
      } else if (c == '.' && !seenPoint) {
        seenPoint = true;
        mantissa += c;
      } else if (IsDigit(c)) {
        seenDigit = true;
        mantissa += c;
      } else if ((c == 'e' || c == 'E') && seenDigit) {
        inExponent = true;
      } else {
        break;
      }
    } else {
      // A sign may only lead the exponent: once a digit is read, even a dropped
      // leading zero, a sign ends the number.
      if ((c == '+' || c == '-') && !seenExpSign && !seenExpDigit) {
        seenExpSign = true;
        if (c == '-') exponent += c;
      } else if (IsDigit(c)) {
        seenExpDigit = true;
        // Leading zeros dropped, so the length of the exponent tells its size.
        if (c != '0' || (!exponent.empty() && exponent != "-")) exponent += c;
      } else {
        break;
      }
    }
  }
  if (!seenDigit) return 0.0;
  std::string number = "0" + mantissa;
  // An exponent without digits ("1e", "1e+") does not continue the number.
  if (!exponent.empty() && exponent != "-") number += "e" + exponent;

  double value = 0.0;
  const auto parsed = std::from_chars(number.data(), number.data() + number.size(), value);
  if (parsed.ec == std::errc::result_out_of_range) {
    // Decide overflow or underflow from the decimal exponent of the leading
    // significant digit: saturate the one, flush the other to zero.
    const std::size_t ePos = number.find('e');
    const std::size_t mantEnd = ePos == std::string::npos ? number.size() : ePos;
    std::size_t point = number.find('.');
    if (point == std::string::npos || point > mantEnd) point = mantEnd;
    const std::size_t first = number.find_first_of("123456789");
    long decimal = first < point ? static_cast<long>(point - first) - 1
                                 : static_cast<long>(point) - static_cast<long>(first);
    if (ePos != std::string::npos) {
      const std::string digits = number.substr(ePos + 1);
      // Any exponent this long is far beyond the range either way.
      decimal += digits.size() > 8 ? (digits[0] == '-' ? -1000000000L : 1000000000L)
                                   : std::strtol(digits.c_str(), nullptr, 10);
    }
    value = decimal > 0 ? std::numeric_limits<double>::max() : 0.0;
  }
  return negative ? -value : value;
}

namespace {

// 10^k for |k| <= kPowerRange, each the correctly rounded double.
constexpr int kPowerRange = 300;
const double* PowersOfTen() {
  static const auto table = [] {
    std::array<double, 2 * kPowerRange + 1> t{};
    for (int k = -kPowerRange; k <= kPowerRange; ++k) {
      const std::string text = "1e" + std::to_string(k);
      std::from_chars(text.data(), text.data() + text.size(), t[k + kPowerRange]);
    }
    return t;
  }();
  return table.data() + kPowerRange;
}

void AppendExact(std::string& out, double number) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, number, std::chars_format::scientific, 2);
  for (char* p = buf; p != r.ptr; ++p) {
    if (*p == 'e') *p = 'E';
  }
  out.append(buf, r.ptr);
}

}  // namespace

void AppendScientificText(std::string& out, double number) {
  if (std::isnan(number)) {
    out += "NAN";
    return;
  }
  if (std::isinf(number)) {
    out += number < 0 ? "-INF" : "INF";
    return;
  }
  if (number == 0) {
    out += kScientificPattern;  // negative zero carries no sign
    return;
  }
  // Fast path: scale |number| into [100, 1000) with one multiplication by a
  // power of ten (relative error below 3e-16, so under 1e-12 absolute) and
  // round. Only a fraction within 1e-9 of one half could round differently
  // from the exact decimal value; those, and magnitudes beyond the table,
  // take the exact conversion, so the text always equals the exact rounding.
  const double magnitude = std::fabs(number);
  int exponent2 = 0;
  std::frexp(magnitude, &exponent2);
  int exponent10 = ((exponent2 - 1) * 78913) >> 18;  // floor(log10(2^(e2-1))), may be one low
  if (exponent10 < -kPowerRange + 3 || exponent10 > kPowerRange - 3) {
    AppendExact(out, number);
    return;
  }
  const double* powers = PowersOfTen();
  double scaled = magnitude * powers[2 - exponent10];
  if (scaled >= 1000) {
    ++exponent10;
    scaled = magnitude * powers[2 - exponent10];
  }
  const double whole = std::floor(scaled);
  const double fraction = scaled - whole;
  if (std::fabs(fraction - 0.5) < 1e-9) {
    AppendExact(out, number);
    return;
  }
  int mantissa = static_cast<int>(whole) + (fraction > 0.5 ? 1 : 0);
  if (mantissa == 1000) {
    mantissa = 100;
    ++exponent10;
  } else if (mantissa < 100) {
    // Only an exponent estimate one too high gets here; redo it exactly.
    AppendExact(out, number);
    return;
  }
  char buf[16];
  char* p = buf;
  if (number < 0) *p++ = '-';
  *p++ = static_cast<char>('0' + mantissa / 100);
  *p++ = '.';
  *p++ = static_cast<char>('0' + mantissa / 10 % 10);
  *p++ = static_cast<char>('0' + mantissa % 10);
  *p++ = 'E';
  *p++ = exponent10 < 0 ? '-' : '+';
  const int e = exponent10 < 0 ? -exponent10 : exponent10;
  if (e >= 100) *p++ = static_cast<char>('0' + e / 100);
  *p++ = static_cast<char>('0' + e / 10 % 10);
  *p++ = static_cast<char>('0' + e % 10);
  out.append(buf, p);
}

std::string ScientificText(double number, std::string_view pattern) {
  if (pattern.substr(0, kScientificPattern.size()) != kScientificPattern) return {};
  std::string out;
  AppendScientificText(out, number);
  out += pattern.substr(kScientificPattern.size());
  return out;
}

void AppendRoundTripText(std::string& out, double number) {
  if (std::isnan(number)) {
    out += "NAN";
  } else if (std::isinf(number)) {
    out += number < 0 ? "-INF" : "INF";
  } else {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, number);
    out.append(buf, r.ptr);
  }
}

std::string RoundTripText(double number) {
  std::string out;
  AppendRoundTripText(out, number);
  return out;
}

std::string SignedNumberText(double number) {
  if (std::isnan(number)) return " NAN";
  if (std::isinf(number)) return number < 0 ? "-INF" : " INF";
  std::string out(1, number < 0 ? '-' : ' ');
  if (number == 0) return out + "0";

  // d.dddddddddddddde+xx: the value correctly rounded to 15 digits.
  char buf[40];
  const auto r =
      std::to_chars(buf, buf + sizeof buf, std::fabs(number), std::chars_format::scientific, 14);
  const std::string_view sci(buf, static_cast<std::size_t>(r.ptr - buf));
  const std::size_t ePos = sci.find('e');
  std::string digits(1, sci[0]);
  digits.append(sci.substr(2, ePos - 2));
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  int exponent = 0;
  std::from_chars(sci.data() + ePos + (sci[ePos + 1] == '+' ? 2 : 1), sci.data() + sci.size(),
                  exponent);

  if (exponent >= -4 && exponent <= 14) {
    if (exponent >= 0) {
      const std::size_t intLen = static_cast<std::size_t>(exponent) + 1;
      if (digits.size() <= intLen) {
        out += digits;
        out.append(intLen - digits.size(), '0');
      } else {
        out.append(digits, 0, intLen);
        out += '.';
        out.append(digits, intLen, std::string::npos);
      }
    } else {
      out += '.';
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out += digits;
    }
    return out;
  }
  out += digits[0];
  if (digits.size() > 1) {
    out += '.';
    out.append(digits, 1, std::string::npos);
  }
  out += exponent < 0 ? "E-" : "E+";
  const int magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude < 10) out += '0';
  out += std::to_string(magnitude);
  return out;
}

}  // namespace velna
