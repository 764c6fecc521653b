// The number syntax at speed, with the bits and lengths of ParseNumber.
//
//   solve::ParsedNumber p;
//   if (!solve::ParseSimpleNumber(text, &p)) p = solve::ParseNumber(text);
//
// ParseSimpleNumber reads every well-formed run in one pass: up to 19
// significant digits are gathered eight at a time, and w * 10^q is rounded
// by one correctly rounded multiply or divide where both are exact doubles
// (w <= 2^53, |q| <= 22: Clinger's fast path), else by fast_float's
// Eisel-Lemire step; longer mantissas and the rare undecided roundings go
// straight to fast_float's full parser. It returns false, leaving *out
// alone, only for a run that fails; ParseNumber then names the failure, so
// the two together follow the rules of ParseNumber exactly.
#pragma once

#include <cstddef>
#include <string_view>

#include "solve/core/numbers/number_syntax.h"

namespace solve {

bool ParseSimpleNumber(std::string_view text, ParsedNumber* out);

// Where ParseNumberBlock stopped: `count` numbers stored, `pos` the offset
// of the first character not read (the failed number when `failed`).
struct NumberBlock {
  std::size_t count = 0;
  std::size_t pos = 0;
  bool failed = false;
};

// Reads the white-space separated numbers of text[pos, end) into out, at
// most `room` of them, by exactly the rules of ParseNumber, each run limited
// to the block as ParseNumber's text would be. Stops at the first failure,
// when `room` numbers are stored, or when only white space is left.
//
//   solve::NumberBlock b = solve::ParseNumberBlock(text, 0, size, out, room);
//   if (b.failed) { /* text + b.pos does not start a number */ }
//
// Short plain numbers ("-123.456789012345") and full-precision ones
// ("-1.2345678901234567e+02") go through AVX2 paths where the CPU has it;
// ParseNumberBlockPortable is the same without them.
NumberBlock ParseNumberBlock(const char* text, std::size_t pos, std::size_t end, double* out,
                             std::size_t room);
NumberBlock ParseNumberBlockPortable(const char* text, std::size_t pos, std::size_t end,
                                     double* out, std::size_t room);

}  // namespace solve
