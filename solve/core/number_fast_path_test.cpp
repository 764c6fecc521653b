/*
 * Compares the short-number parser with ParseNumber on chosen texts, printed doubles and random
 * strings. One helper serves all three groups: it skips a text the fast path declines and
 * otherwise demands the same result, counting the texts compared. The generator has a fixed seed,
 * so a failing text comes back on the next run.
 */
#include "solve/core/number_fast_path.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

namespace solve {
namespace {

// Wherever the fast path answers, it must give ParseNumber's status, bits
// and length.
void ExpectSameAsRules(const std::string& text, long* handled) {
  ParsedNumber fast;
  if (!ParseSimpleNumber(text, &fast)) return;
  ++*handled;
  const ParsedNumber rules = ParseNumber(text);
  ASSERT_EQ(rules.status, NumberStatus::kOk) << text;
  ASSERT_EQ(fast.length, rules.length) << text;
  // Comparing bit patterns tells -0.0 from 0.0, which an ordinary double comparison would not.
  ASSERT_EQ(std::bit_cast<std::uint64_t>(fast.value), std::bit_cast<std::uint64_t>(rules.value))
      << text;
}

TEST(ParseSimpleNumberTest, AgreesWithTheRulesWhereverItAnswers) {
  long handled = 0;
  // Several entries sit on a limit: 9007199254740992 is 2^53 and is taken while the next integer
  // is declined, and 1e22 is taken while 1e23 is declined.
  for (const char* text : {"3",
                           "-0.25",
                           ".5",
                           "+7.",
                           "1.23E+03",
                           "4.56e-01",
                           "1,5",
                           "-0",
                           "0.0e5",
                           "9007199254740992",
                           "9007199254740993",
                           "1e22",
                           "1e23",
                           "1e-22",
                           "123456789012345678901",
                           "1.0000000000000000000000001",
                           "1e",
                           "1e+",
                           "+",
                           ".",
                           "e5",
                           "1.5.3",
                           "1-2"}) {
    ExpectSameAsRules(text, &handled);
  }
  std::mt19937_64 rng(5);
  char buf[64];
  // Formatted doubles as files hold them.
  for (int i = 0; i < 300000; ++i) {
    // The shift leaves a 53-bit integer, which a double holds exactly, and the scale runs from
    // 2^-100 to 2^39. The longest %.6f text is then well within buf.
    const double v =
        std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 140) - 100);
    std::snprintf(buf, sizeof buf,
                  i % 3 == 0   ? "%.15g"
                  : i % 3 == 1 ? "%.10e"
                               : "%.6f",
                  i & 1 ? v : -v);
    ExpectSameAsRules(buf, &handled);
  }
  // Random strings over the syntax's own characters, up to past the limit.
  const char alphabet[] = "0123456789012345678901234567890123456789..eE+- x";
  for (int i = 0; i < 1000000; ++i) {
    std::string text(rng() % 32, ' ');
    // The - 1 keeps the terminating NUL out of the draw. Forty of the 48 characters are digits, so
    // long digit runs are common.
    for (char& c : text) c = alphabet[rng() % (sizeof alphabet - 1)];
    ExpectSameAsRules(text, &handled);
  }
  // Declined texts pass silently, so without this floor a fast path that refused everything would
  // pass the test.
  EXPECT_GT(handled, 300000);
}

}  // namespace
}  // namespace solve
