// The common case of the number syntax without from_chars: a run of at most
// 19 digits, with a point and a short exponent, whose value w * 10^q has
// w <= 2^53 and |q| <= 22. Both factors are then exact doubles, so one
// correctly rounded multiply or divide gives the nearest double, the same
// value from_chars gives (Clinger's fast path).
//
//   solve::ParsedNumber p;
//   if (!solve::ParseSimpleNumber(text, &p)) p = solve::ParseNumber(text);
//
// Returns false, leaving *out alone, for anything else; ParseNumber then
// decides, so the two together follow the rules of ParseNumber exactly.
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
// Short plain numbers ("-123.456789012345") go through an AVX2 path where
// the CPU has it; ParseNumberBlockPortable is the same without it.
NumberBlock ParseNumberBlock(const char* text, std::size_t pos, std::size_t end, double* out,
                             std::size_t room);
NumberBlock ParseNumberBlockPortable(const char* text, std::size_t pos, std::size_t end,
                                     double* out, std::size_t room);

}  // namespace solve
