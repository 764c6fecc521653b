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

#include <string_view>

#include "solve/core/number_syntax.h"

namespace solve {

bool ParseSimpleNumber(std::string_view text, ParsedNumber* out);

}  // namespace solve
