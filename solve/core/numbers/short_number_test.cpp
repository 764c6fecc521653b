#include "solve/core/numbers/short_number.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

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
  ASSERT_EQ(std::bit_cast<std::uint64_t>(fast.value), std::bit_cast<std::uint64_t>(rules.value))
      << text;
}

TEST(ParseSimpleNumberTest, AgreesWithTheRulesWhereverItAnswers) {
  long handled = 0;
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
    for (char& c : text) c = alphabet[rng() % (sizeof alphabet - 1)];
    ExpectSameAsRules(text, &handled);
  }
  EXPECT_GT(handled, 300000);
}

// Full-precision writers' forms must not fall through to the rules: the
// fast path answers every well-formed number, with the rules' bits.
TEST(ParseSimpleNumberTest, AnswersEveryWellFormedNumber) {
  struct Shape {
    const char* format;
    double low, high;
  };
  const Shape shapes[] = {
      {"%.17g", -1e3, 1e3},     {"%.18e", -1e3, 1e3},   {"%.15g", -1e3, 1e3},
      {"%.6f", -1e3, 1e3},      {"%.0f", -1e6, 1e6},    {"%.17g", -1e-3, 1e-3},
      {"%.16E", -1e300, 1e300}, {"%.17g", -1e17, 1e17}, {"%.20f", -1.0, 1.0},
  };
  std::mt19937_64 rng(21);
  char buf[64];
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.format);
    std::uniform_real_distribution<double> value(shape.low, shape.high);
    for (int i = 0; i < 20000; ++i) {
      std::snprintf(buf, sizeof buf, shape.format, value(rng));
      if (std::string_view(buf).size() >= kNumberRunLimit) continue;  // the rules fail those
      ParsedNumber fast;
      ASSERT_TRUE(ParseSimpleNumber(buf, &fast)) << buf;
      const ParsedNumber rules = ParseNumber(buf);
      ASSERT_EQ(fast.length, rules.length) << buf;
      ASSERT_EQ(std::bit_cast<std::uint64_t>(fast.value), std::bit_cast<std::uint64_t>(rules.value))
          << buf;
    }
  }
  // Where the quick rounding cannot decide, around the subnormal and
  // overflow edges, past 19 digits, and exponents too large to hold.
  for (const char* text :
       {"9007199254740993", "7.2057594037927933e+16", "2.2250738585072011e-308",
        "2.2250738585072014e-308", "4.9406564584124654e-324", "2.4703282292062328e-324",
        "2.4703282292062327e-324", "-2.4703282292062327e-324", "1.7976931348623157e308",
        "1.7976931348623158e308", "1.7976931348623159e308", "-1e999", "12345678901234567890123",
        "0.00000000000000000000001", "1e99999999999999999999999", "-1e-9999999999999999999999",
        "0e99999999999999999999999", "+00000000000000000000000.5"}) {
    ParsedNumber fast;
    ASSERT_TRUE(ParseSimpleNumber(text, &fast)) << text;
    const ParsedNumber rules = ParseNumber(text);
    ASSERT_EQ(fast.length, rules.length) << text;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(fast.value), std::bit_cast<std::uint64_t>(rules.value))
        << text;
  }
}

// The definition of right for a block: white space skipped, then ParseNumber
// on the rest of the block, one number after another.
NumberBlock ReadByTheRules(const std::string& buffer, std::size_t pos, std::size_t end,
                           std::size_t room, std::vector<double>* values) {
  NumberBlock b;
  for (;;) {
    while (pos < end && IsNumberSpace(buffer[pos])) ++pos;
    if (pos == end || b.count == room) break;
    const ParsedNumber p = ParseNumber(std::string_view(buffer.data() + pos, end - pos));
    if (p.status != NumberStatus::kOk) {
      b.failed = true;
      break;
    }
    values->push_back(p.value);
    ++b.count;
    pos += p.length;
  }
  b.pos = pos;
  return b;
}

// Both block readers must stop where the rules stop, with the same bits.
// The block is buffer[pos, end); bytes outside it must not matter.
void ExpectBlockAsRules(const std::string& buffer, std::size_t pos, std::size_t end,
                        std::size_t room) {
  std::vector<double> want;
  const NumberBlock rules = ReadByTheRules(buffer, pos, end, room, &want);
  for (bool portable : {false, true}) {
    SCOPED_TRACE(portable ? "portable" : "best");
    std::vector<double> got(room == SIZE_MAX ? end - pos + 1 : room, -123.0);
    const NumberBlock b = portable
                              ? ParseNumberBlockPortable(buffer.data(), pos, end, got.data(), room)
                              : ParseNumberBlock(buffer.data(), pos, end, got.data(), room);
    ASSERT_EQ(b.failed, rules.failed);
    ASSERT_EQ(b.pos, rules.pos);
    ASSERT_EQ(b.count, rules.count);
    for (std::size_t i = 0; i < b.count; ++i)
      ASSERT_EQ(std::bit_cast<std::uint64_t>(got[i]), std::bit_cast<std::uint64_t>(want[i]))
          << "number " << i;
    // Nothing is written past the numbers stored: a caller's room may be
    // larger than what it holds.
    for (std::size_t i = b.count; i < got.size(); ++i) ASSERT_EQ(got[i], -123.0) << "place " << i;
  }
}

struct BlockCase {
  const char* name;
  std::string text;
};

TEST(ParseNumberBlockTest, StopsAndReadsAsTheRules) {
  // Every length of digits from 1 to 20, with the point in every place.
  std::string everyShape;
  for (int digits = 1; digits <= 20; ++digits)
    for (int point = 0; point <= digits + 1; ++point) {
      everyShape += point % 3 == 0 ? "-" : point % 3 == 1 ? "" : "+";
      for (int i = 0; i <= digits; ++i) {
        if (i == point) everyShape += '.';
        if (i < digits) everyShape += static_cast<char>('1' + (i * 7 + digits) % 9);
      }
      everyShape += ' ';
    }
  // Long mantissas with the point in every place, and exponents that the
  // fast path reads or leaves to the rules.
  const char* const exponents[] = {"e+02", "E-5",  "e123",  "e-0",   "e+999",
                                   "E0",   "e5.5", "e+0-3", "e+1234"};
  std::string everyExponent;
  for (int digits = 15; digits <= 20; ++digits)
    for (int point = 0; point <= digits + 1; ++point) {
      everyExponent += point % 2 == 0 ? "-" : "";
      for (int i = 0; i <= digits; ++i) {
        if (i == point) everyExponent += '.';
        if (i < digits) everyExponent += static_cast<char>('1' + (i * 5 + digits) % 9);
      }
      everyExponent += exponents[(digits + point) % std::size(exponents)];
      everyExponent += ' ';
    }
  // Halfway points between doubles of 2^54 to 2^64, which are integers of
  // 17 or 19 digits, written with their own digits and with 19 or 20, on
  // them and one unit just under and just over: only exact arithmetic
  // decides their rounding.
  std::string halfway;
  for (const int power : {54, 55, 60, 63})
    for (const std::uint64_t k : {0, 1, 2, 12345, 999999}) {
      const int ulp = power - 52;  // log2 of the spacing of the doubles there
      const std::uint64_t middle =
          (std::uint64_t{1} << power) + (k << ulp) + (std::uint64_t{1} << (ulp - 1));
      const std::string m = std::to_string(middle);
      const std::size_t pad = m.size() < 19 ? 19 - m.size() : 1;
      for (const std::string& digits :
           {m, m + std::string(pad, '0'), std::to_string(middle - 1) + std::string(pad, '9'),
            m + std::string(pad - 1, '0') + "1"})
        halfway += digits.substr(0, 1) + "." + digits.substr(1) + "e+" +
                   std::to_string(m.size() - 1) + " ";
    }
  std::string manyLong;
  for (int i = 0; i < 80; ++i) manyLong += i == 40 ? "0.5 " : "-1.999904759107019634e+03 ";
  const BlockCase cases[] = {
      {"long numbers with every exponent", everyExponent},
      {"nineteen and twenty digits at halfway points", halfway},
      {"more long numbers than are rounded at once, then a failure", manyLong + "12 x 5 "},
      {"long numbers near the ends of the range",
       "1.797693134862315708e+308 1.797693134862315807e+308 -1.797693134862315808e+308 "
       "2.225073858507201136e-308 2.225073858507200889e-308 4.940656458412465442e-324 "
       "2.470328229206232720e-324 2.470328229206232721e-324 -1.000000000000000000e-325 "
       "9.999999999999999999e+307 1.2345678901234567e-320 1.999904759107019634e-999 "},
      {"long numbers run into other numbers",
       "1.999904759107019634e+03-5 1.999904759107019634e+0.5 1.999904759107019634e+03.5 "
       "-12345678.12345678901e+05 12345678.123456789012e+05 123456789.1234567890e-3 "},
      {"a long number runs into a letter", "1.999904759107019634e+03x 5 "},
      {"a long number's exponent without digits", "1.999904759107019634e 5 "},
      {"a long number's exponent sign without digits", "-1.999904759107019634e- 5 "},
      {"short numbers as files hold them", "-123.456789012345 0.5 7 -8.25\r\n999.999999999999 "},
      {"every shape of run", everyShape},
      {"around 2^53", "9007199254740991 9007199254740992 9007199254740993 -9007199254740993. "},
      // Here rounding w to a double first and then dividing would give other bits.
      {"sixteen digits and a point, above 2^53",
       "989.5388801052521 -925305271.8400923 965130945506962.1 "},
      {"sixteen digits and a point", "1234567890123456. .1234567890123456 12345678.90123456 "},
      {"zeros and signs", "-0 +0 0 -0. .0 -.0 +0.000 00000000000000000001 "},
      {"a second point ends the run", "1.5.3 2.25.. 3 "},
      {"exponents", "1e5 1E-5 -2.5e+3 7e22 7e23 1e-400 1e400 "},
      {"full precision as writers give it",
       "-1.2345678901234567e+02 1.999904759107019634e+03\t-0.12345678901234568\r\n"
       "987.65432109876543 +5.0000000000000000e-01 -9.9999999999999995e-08 "},
      {"nineteen and twenty digits",
       "1234567890123456789 12345678901234567890 -0.1234567890123456789 "},
      {"leading zeros before many digits", "0.00012345678901234567 -000001.2345678901234567 "},
      {"exponents of one to four digits", "1.5e1 -1.5e-12 1.5E+123 1.5e-0300 2.5e+0003 "},
      {"an exponent sign without digits after a long mantissa", "1.2345678901234567e+ 5 "},
      {"a second exponent letter", "1.2345678901234567e+02e3 "},
      {"halfway and subnormal edges",
       "7.2057594037927933e+16 2.2250738585072011e-308 4.9406564584124654e-324 "
       "2.4703282292062327e-324 1.7976931348623159e308 "},
      {"an exponent without digits", "1 2 3 1e 5"},
      {"an exponent sign without digits", "1 2 3 1e+ 5"},
      {"runs without space between them", "1-2+3.5-.5 4 "},
      {"a comma", "1.5 2,5 3 "},
      {"a lone sign", "1 2 + 3 "},
      {"two signs", "1 2 +-3 "},
      {"a lone point", "1 2 . 3 "},
      {"a sign and a point", "1 2 -. 3 "},
      {"a letter", "1 2 x 3 "},
      {"a colon, whose low bits are a digit's", "1 2:3 "},
      {"a slash", "1 2/3 "},
      {"a greater-than sign, whose low bits are the point's", "1 2>3 "},
      {"bytes from 0x80 on", "1 2 3\x80 4 "},
      {"a byte 0xff alone", "1 2 \xff 3 "},
      {"a NUL byte", std::string("1 2 3\0 4 ", 9)},
      {"control bytes beside white space", "1\x08 2 \x0e3 "},
      {"a shift-out byte, just above the white space codes", "1 2\x0e 3 "},
      {"a byte 0x1d, in a carriage return's place of the lookup", "1 2\x1d 3 "},
      {"a byte 0x19, in a tab's place of the lookup", "1 2\x19 3 "},
      {"a byte 0x89, a tab with the high bit set", "1 2\x89 3 "},
      {"every kind of white space", "1 2\t3\n4\v5\f6\r7 \t\n\v\f\r 8 "},
      {"white space longer than the window",
       "1" + std::string(40, ' ') + "2" + std::string(33, '\n') + "3 "},
      {"27 characters", "1.0000000000000000000000001 2 -000000000000000000000000001 "},
      {"28 characters", "1 1.00000000000000000000000001 2 "},
      {"nothing but white space", " \r\n\t "},
      {"empty", ""},
  };
  // Each text at several places in a buffer whose bytes beyond the block are
  // digits: a reader that looked past the end would read them into the last
  // number. The block ends at the text's end, a little before it, or after
  // white space longer than any window, so that every number of the text is
  // also read where a whole window fits.
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::size_t lead = 0; lead < 40; lead += 3)
      for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{2}})
        for (std::size_t tail : {std::size_t{0}, std::size_t{40}}) {
          const std::string text = c.text + std::string(tail, ' ');
          if (cut > text.size()) continue;
          const std::string buffer =
              std::string(lead, ' ') + text + "98765432109876543210" + std::string(40, '5');
          const std::size_t end = lead + text.size() - cut;
          SCOPED_TRACE("lead " + std::to_string(lead) + ", cut " + std::to_string(cut) + ", tail " +
                       std::to_string(tail));
          ExpectBlockAsRules(buffer, 0, end, SIZE_MAX);
          ExpectBlockAsRules(buffer, lead, end, SIZE_MAX);
          for (std::size_t room : {0, 1, 3}) ExpectBlockAsRules(buffer, 0, end, room);
        }
  }
}

// Short numbers are also read several at a time from a window of 64 bytes
// after a first one. Each case's words come after "9" and "5", shifted by
// white space across every place of that window, so that they fall at its
// start, straddle its end and lie beyond it; rooms of a few numbers stop
// the block inside a group.
TEST(ParseNumberBlockTest, GroupsOfShortNumbersReadAsTheRules) {
  const BlockCase cases[] = {
      {"short numbers of every shape",
       "-1 +2.5 .5 7. -0 +0 -.0 0.000 123456789012345 -12345678901234.5 +.000000000000001 "},
      {"fifteen and sixteen digits",
       "123456789012345 1234567890123456 .123456789012345 -0.000000000000001 "
       "9007199254740993 -900719925474099.3 1.234567890123456 "},
      {"leading zeros", "000000000000001 -0000000000000001 00.1 -0000000000000.1 "},
      {"a lone sign among them", "1 2 + 3 4 5 "},
      {"a sign and a point", "1 2 -. 3 4 5 "},
      {"a lone point", "1 2 . 3 4 "},
      {"an exponent without digits", "1 2 3 1e 4 5 "},
      {"an exponent sign without digits", "1 2 1e+ 3 4 "},
      {"exponents among them", "1 2 3e5 4 -5E-3 6 7 8 "},
      {"a second point", "1 2 1.2.3 4 5 "},
      {"a sign inside a word", "1 2 3-4 5 +6+7 8 "},
      {"two signs", "1 2 +-3 4 "},
      {"a comma", "1 2 3,5 6 "},
      {"a colon, whose low bits are a digit's", "1 2 3:5 6 "},
      {"a byte 0x0b low nibble that is not the plus sign",
       "1 2 \x1b"
       "3 4 "},
      {"28 characters", "1 2 1234567890123456789012345678 3 "},
      {"27 characters", "1 2 -00000000000000000000000001 3 4 "},
      {"bytes from 0x80 on", "1 2 3\x80 4 5 "},
      {"a sign with the high bit set",
       "1 2 \xad"
       "3 4 "},
      {"a NUL byte", std::string("1 2 3\0 4 5 ", 11)},
      {"every kind of white space", "1\r\n-2\t3\v+4\f5\r6\n7 \t 8\r\n9 "},
      {"long numbers between short ones",
       "1 -1.2345678901234567e+02 2 3 0.12345678901234567 4 5 6 7 8 "},
  };
  const std::string after = "1 -22 333 .4444 -5.5555 666666 7 8";
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::size_t shift = 1; shift <= 64; ++shift) {
      const std::string text = "9 5" + std::string(shift, ' ') + c.text + after;
      const std::string buffer = text + "98765432109876543210" + std::string(80, '5');
      SCOPED_TRACE("shift " + std::to_string(shift));
      for (std::size_t cut : {std::size_t{0}, std::size_t{1}, after.size()}) {
        ExpectBlockAsRules(buffer, 0, text.size() - cut, SIZE_MAX);
        for (std::size_t room : {4, 5, 6, 7, 9})
          ExpectBlockAsRules(buffer, 0, text.size() - cut, room);
      }
    }
  }
}

// Runs of short words of every shape, mostly numbers, with now and then one
// that is not, in long blocks.
TEST(ParseNumberBlockTest, RandomShortWordsReadAsTheRules) {
  std::mt19937_64 rng(17);
  const char* const spaces[] = {" ", "  ", "\t", "\n", "\r\n", "\v", "\f", "   \t "};
  const char* const odd[] = {"+",
                             "-",
                             ".",
                             "-.",
                             "1e",
                             "1e+",
                             "2.5e3",
                             "1.2.3",
                             "4-5",
                             "6,7",
                             "x",
                             "\x80",
                             "12345678901234567890123456789"};
  for (int round = 0; round < 400; ++round) {
    std::string text;
    const int words = 50 + static_cast<int>(rng() % 300);
    for (int i = 0; i < words; ++i) {
      if (rng() % 60 == 0) {
        text += odd[rng() % std::size(odd)];
      } else {
        const int sign = static_cast<int>(rng() % 3);
        if (sign != 0) text += sign == 1 ? '-' : '+';
        const int digits = 1 + static_cast<int>(rng() % (rng() % 4 == 0 ? 18 : 8));
        const int point = static_cast<int>(rng() % (digits + 4));  // beyond the digits: none
        for (int d = 0; d < digits; ++d) {
          if (d == point) text += '.';
          text += static_cast<char>('0' + rng() % 10);
        }
        if (point == digits) text += '.';
      }
      text += spaces[rng() % std::size(spaces)];
    }
    const std::size_t room = rng() % 2 == 0 ? SIZE_MAX : 1 + rng() % words;
    ExpectBlockAsRules(text, 0, text.size(), room);
  }
}

// Where the shapes change from one number to the next, every shape of
// number is read by one path. Each case comes after numbers of changing
// shapes, shifted over every place of a 64-byte window, with the block
// ending after it or inside it and rooms that stop the block within it; its
// forms are those of writers, and the near misses that path must leave to
// the rules.
TEST(ParseNumberBlockTest, MixedShapesReadAsTheRules) {
  const BlockCase cases[] = {
      {"writers' forms",
       "-1.2345678901234567e-07 45463670532.317383 -0.00078212345678901234 "
       "1.999904759107019634e+03 +1.234567890123E+05 1.42807e+07 -6.16371e-05 "
       "-123456789012.123456 0.000001 123456789012 -4.5 1e+100 "},
      {"nineteen digits after leading zeros",
       "0.0000001234567890123456789 -00000001234567890123456789 1234567890123456789 "
       ".1234567890123456789e-5 -9999999999999999999 9.999999999999999999e307 "},
      // Twenty digits fit in 64 bits only up to 18446744073709551615.
      {"twenty digits",
       "12345678901234567890 98765432109876543210 -9.8765432109876543210 "
       "0.98765432109876543210e+5 -000.98765432109876543210 98765432109876543.210e-3 "},
      {"exponents of every form",
       "1e5 1E5 1e+5 1e-5 1e05 1e+05 1e-005 -1.5E+308 1.5e-320 5.e3 .5e-3 1e22 1e23 "},
      // Where 10^q is no longer exact, w * 10^q rounded twice is off: 3e23 is not 3 * 1e23.
      {"just past the exact powers of ten",
       "3e23 7e23 -1.1e24 9e24 1.2345e28 3e-23 7e-23 9007199254740993e-22 4503599627370497e22 "},
      {"exponents out of range", "1e999 -1e-999 1.5e308 1.5e309 4.9e-324 2e-324 0e999 0e-999 "},
      {"exponents that are not", "1e 1 1e+ 2 1e- 3 1E 4 "},
      {"four exponent digits", "1e1234 1e+1234 1e-0300 "},
      {"exponents run into something", "1.5e5.5 1e5x 1e-5-3 1e++5 1ee5 1e5e5 1.5E+0-3 1e5,5 "},
      {"points", "1.2.3 2.. 5. .5 -.5 +5. 0.5.e5 "},
      {"a lone point", "1.5e3 . 2 "},
      {"a sign and a point", "1.5e3 -. 2 "},
      {"a point before an exponent", "1.5e3 .e5 2 "},
      {"a lone sign", "1.5e3 + 2 "},
      {"two signs", "1.5e3 +-1 2 "},
      {"a sign inside", "1.5e3 1-2 -1+2 1.5e3-2 "},
      {"27 characters",
       "1.0000000000000000000000001 -00000000000000000000000001 1.0000000000000000000000e-5 "},
      {"28 characters", "1.5e3 1.00000000000000000000000001 2 "},
      {"28 characters of one digit", "1.5e3 0000000000000000000000000001 2 "},
      {"27 characters of one digit",
       "1.5e3 000000000000000000000000001 -0.000000000000000000000001 "},
      {"28 characters with an exponent", "1.5e3 1.00000000000000000000000e-5 2 "},
      {"bytes that end a run", "1.5e3 2:3 4/5 1e5\x80 7 "},
      {"a comma", "1.5e3 1,5 2 "},
      {"a letter", "1.5e3 1.5x 2 "},
      {"a NUL byte", std::string("1.5e3 1.5\0 2 ", 13)},
      {"every kind of white space", "1.5e3\t-2\r\n3.25e-3\v4\f5.5 \t \r\n 6e1 "},
      {"white space longer than the window", "1.5e3" + std::string(40, ' ') + "2.5e-1 "},
      {"zeros of every shape",
       "0 -0 +0 0.0 -0.000000 0e5 -0e-5 .0 0. 0000000000000000000000 -0.0e+000 "},
      {"long runs of one shape between",
       [] {
         std::string t;
         for (int i = 0; i < 40; ++i) t += "-1.999904759107019634e+03 ";
         for (int i = 0; i < 40; ++i) t += "1.5e3 7 ";
         for (int i = 0; i < 40; ++i) t += "-123.45678901234567 ";
         for (int i = 0; i < 40; ++i) t += "12 ";
         return t + "1e5 ";
       }()},
  };
  const std::string before =
      "1.5 -1.2345678901234567e+02 7 2.5e-3 1.999904759107019634e+03 3 -6.16371e-05 "
      "1.5 -1.2345678901234567e+02 7 2.5e-3 1.999904759107019634e+03 3 -6.16371e-05";
  const std::string after = " -1.5E+02 3 45463670532.317383 1e-5 0.25 7 -8.5e+300 9 ";
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::size_t shift = 1; shift <= 64; ++shift) {
      const std::string text = before + std::string(shift, ' ') + c.text + after;
      const std::string buffer = text + "98765432109876543210" + std::string(80, '5');
      SCOPED_TRACE("shift " + std::to_string(shift));
      for (std::size_t cut : {std::size_t{0}, after.size()}) {
        ExpectBlockAsRules(buffer, 0, text.size() - cut, SIZE_MAX);
        for (std::size_t room : {15, 17, 30})
          ExpectBlockAsRules(buffer, 0, text.size() - cut, room);
      }
      // The block ending at every byte of the case.
      if (shift % 21 == 1)
        for (std::size_t end = before.size(); end <= text.size(); ++end)
          ExpectBlockAsRules(buffer, 0, end, SIZE_MAX);
    }
  }
}

// Numbers as a file of mixed writers holds them, with now and then a word
// that is not one, in long blocks.
TEST(ParseNumberBlockTest, RandomMixedWordsReadAsTheRules) {
  std::mt19937_64 rng(29);
  const char* const formats[] = {"%.17g", "%.18e", "%.15g", "%.6f", "%.0f", "%+.12E", "%g"};
  const char* const spaces[] = {" ", "\t", "\r\n", "  ", "\n"};
  const char* const odd[] = {"+",         "-",
                             ".",         "1e",
                             "1e+",       "1-2",
                             "1.2.3",     "1e5x",
                             "1.5e+1234", "12345678901234567890",
                             "1,5",       "0.5.e3",
                             "-1e-5-3",   "1.0000000000000000000000000e5"};
  char buf[64];
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const int words = 100 + static_cast<int>(rng() % 400);
    for (int i = 0; i < words; ++i) {
      if (rng() % 50 == 0) {
        text += odd[rng() % std::size(odd)];
      } else {
        const double v = std::ldexp(std::uniform_real_distribution<double>(-1e3, 1e3)(rng),
                                    static_cast<int>(rng() % 60) - 30);
        std::snprintf(buf, sizeof buf, formats[rng() % std::size(formats)], v);
        text += buf;
      }
      text += spaces[rng() % std::size(spaces)];
    }
    const std::size_t room = rng() % 2 == 0 ? SIZE_MAX : 1 + rng() % words;
    ExpectBlockAsRules(text, 0, text.size(), room);
  }
}

TEST(ParseNumberBlockTest, RandomNumbersInManyFormatsMatchFromChars) {
  std::mt19937_64 rng(9);
  const char* const formats[] = {"%.1g",  "%.6g", "%.12g", "%.15g", "%.16g", "%.17g",
                                 "%.17G", "%.0e", "%.5e",  "%.15e", "%.18e", "%.16E",
                                 "%.0f",  "%.3f", "%.6f",  "%.10f", "%.17f"};
  const char* const spaces[] = {" ", "  ", "\t", "\n", "\r\n", " \v\f "};
  char buf[400];
  for (int round = 0; round < 300; ++round) {
    // One block of a few hundred numbers; mostly short ones as files hold
    // them, and the same value in other formats.
    std::string text;
    std::vector<std::string> tokens;
    for (int i = 0; i < 300; ++i) {
      double v;
      switch (rng() % 4) {
        case 0:
          v = std::uniform_real_distribution<double>(-1e3, 1e3)(rng);
          break;
        case 1:
          v = std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 140) - 100);
          break;
        case 2:
          v = static_cast<double>(static_cast<std::int64_t>(rng() >> (rng() % 64)));
          break;
        default:
          v = std::bit_cast<double>(rng() & 0x7fefffffffffffffULL);  // any finite magnitude
      }
      if (rng() & 1) v = -v;
      // Half the block in one form, so that runs of each form and the
      // switches between them are both read.
      const char* const main = round % 3 == 0 ? "%.15g" : round % 3 == 1 ? "%.17g" : "%.18e";
      const char* format = i % 2 == 0 ? main : formats[rng() % std::size(formats)];
      std::snprintf(buf, sizeof buf, format, v);
      std::string token = buf;
      if (token[0] != '-' && rng() % 8 == 0) token.insert(0, 1, '+');
      if (token.size() >= kNumberRunLimit) continue;  // the limit is the table test's
      tokens.push_back(token);
      text += token + spaces[rng() % std::size(spaces)];
    }
    std::vector<double> got(tokens.size());
    const NumberBlock b = ParseNumberBlock(text.data(), 0, text.size(), got.data(), got.size());
    ASSERT_FALSE(b.failed) << text.substr(b.pos, 40);
    ASSERT_EQ(b.count, tokens.size());
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      const std::string& t = tokens[i];
      const char* first = t.data() + (t[0] == '+' ? 1 : 0);
      double want = 0.0;
      const auto [end, ec] = std::from_chars(first, t.data() + t.size(), want);
      if (ec == std::errc::result_out_of_range) continue;  // the rules' own choice, checked below
      ASSERT_EQ(ec, std::errc()) << t;
      ASSERT_EQ(end, t.data() + t.size()) << t;
      ASSERT_EQ(std::bit_cast<std::uint64_t>(got[i]), std::bit_cast<std::uint64_t>(want)) << t;
    }
    ExpectBlockAsRules(text, 0, text.size(), SIZE_MAX);
  }
}

TEST(ParseNumberBlockTest, RandomTextStopsWhereTheRulesStop) {
  std::mt19937_64 rng(13);
  // The syntax's own characters, white space, and a few that end a run.
  const char alphabet[] = "0123456789012345678901234567890123456789....eE+-+-      \t\n\r,x\x80";
  for (int i = 0; i < 20000; ++i) {
    std::string text(rng() % 120, ' ');
    for (char& c : text) c = alphabet[rng() % (sizeof alphabet - 1)];
    ExpectBlockAsRules(text, 0, text.size(), SIZE_MAX);
  }
}

}  // namespace
}  // namespace solve
