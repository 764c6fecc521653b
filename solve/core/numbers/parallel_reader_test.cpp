#include "solve/core/numbers/parallel_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "solve/core/numbers/byte_source.h"
#include "solve/core/numbers/number_scanner.h"
#include "solve/core/testing/temp_dir.h"

namespace solve {
namespace {

struct Sequential {
  bool ok;
  std::vector<double> values;
};

// What the number-by-number scanner reads: the definition of right.
Sequential ScanSequentially(const std::string& text, std::size_t count) {
  std::unique_ptr<ByteSource> source = MakeMemorySource(text, 977);
  NumberScanner scanner(*source);
  Sequential s{true, {}};
  double v;
  while (s.values.size() < count) {
    if (!scanner.Next(&v)) return {false, s.values};
    s.values.push_back(v);
  }
  return s;
}

std::string BigCleanText(std::size_t numbers) {
  std::mt19937_64 rng(11);
  std::string text;
  char buf[40];
  for (std::size_t i = 0; i < numbers; ++i) {
    std::snprintf(
        buf, sizeof buf, i % 5 ? "%.17g " : "%.6e\r\n",
        std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 200) - 150));
    text += buf;
  }
  return text;
}

// Numbers as "%.15g" writes them, the common case of matrix files.
std::string BigShortNumberText(std::size_t numbers) {
  std::mt19937_64 rng(12);
  std::uniform_real_distribution<double> value(-1e3, 1e3);
  std::string text;
  char buf[40];
  for (std::size_t i = 0; i < numbers; ++i) {
    std::snprintf(buf, sizeof buf, i % 7 ? "%.15g " : "%.15g\r\n", value(rng));
    text += buf;
  }
  return text;
}

// Every digit of each value, in the forms full-precision writers use, with
// tabs, CR LF and mixed signs and exponents.
std::string BigFullPrecisionText(std::size_t numbers) {
  std::mt19937_64 rng(13);
  std::string text;
  char buf[40];
  const char* const formats[] = {"%.17g", "%.18e", "%.16E", "%.17g"};
  const char* const spaces[] = {" ", "\t", "\r\n", " "};
  for (std::size_t i = 0; i < numbers; ++i) {
    const double v = std::ldexp(std::uniform_real_distribution<double>(-1.0, 1.0)(rng),
                                static_cast<int>(rng() % 60) - 30);
    std::snprintf(buf, sizeof buf, formats[i / 1000 % 4], v);
    text += buf;
    text += spaces[rng() % 4];
  }
  return text;
}

// Integers and fixed six-digit fractions, in runs of each, with mixed
// signs, tabs and CR LF.
std::string BigIntegerAndFixedText(std::size_t numbers) {
  std::mt19937_64 rng(14);
  std::uniform_real_distribution<double> value(-1e3, 1e3);
  std::string text;
  char buf[40];
  const char* const spaces[] = {" ", "\t", "\r\n", " ", " "};
  for (std::size_t i = 0; i < numbers; ++i) {
    const bool integer = i / 700 % 2 == 0;
    std::snprintf(buf, sizeof buf, integer ? "%.0f" : "%+.6f",
                  integer ? value(rng) * 1e3 : value(rng));
    text += buf;
    text += spaces[rng() % std::size(spaces)];
  }
  return text;
}

struct ReadCase {
  const char* name;
  std::string text;
  std::size_t count;
};

TEST(ReadNumbersFastTest, ReadsWhatTheSequentialRulesRead) {
  const std::string big = BigCleanText(120000);  // about 2.5 MB: every member gets a piece
  const std::string shortNumbers = BigShortNumberText(150000);          // about 2.7 MB
  const std::string fullPrecision = BigFullPrecisionText(100000);       // about 2.4 MB
  const std::string integersAndFixed = BigIntegerAndFixedText(200000);  // about 2 MB
  // One word of 300 numbers, about 1.1 KB, far longer than what is read past
  // a piece's end at first, between short numbers on either side.
  std::string manyInOneWord;
  for (int i = 1; i <= 300; ++i) manyInOneWord.append(i % 2 ? "-" : "+").append(std::to_string(i));
  const std::string longWordText = shortNumbers.substr(0, shortNumbers.find(' ', 3000)) + " " +
                                   manyInOneWord + " " +
                                   shortNumbers.substr(0, shortNumbers.find(' ', 6000));
  // A word of two numbers every 100 KB or so: more than a few passes' worth.
  std::string twoInAWordOften;
  for (std::size_t at = 0; at < shortNumbers.size();) {
    const std::size_t next = std::min(shortNumbers.find(' ', at + 100000), shortNumbers.size());
    twoInAWordOften.append(shortNumbers, at, next - at).append(" 1-2");
    at = next;
  }
  const std::size_t third = shortNumbers.find(' ', shortNumbers.size() / 3);
  const std::size_t twoThirds = shortNumbers.find(' ', 2 * shortNumbers.size() / 3);
  const ReadCase cases[] = {
      {"mixed white space", "1 2\t3\r\n4\v5\f6\n  -0.25 .5 +7. 1.23E+03 4.56e-01", 11},
      {"runs that follow each other without space", "1-2+3.5.5e3 9", 5},
      {"the run that follows stops at a second point", "1.5.3.4", 3},
      {"27 characters is a number", "1.0000000000000000000000001 2", 2},
      {"28 characters fail", "1 1.00000000000000000000000001 2", 3},
      {"a comma fails", "1,5 2", 2},
      {"an exponent without digits fails", "1 2e+ 3", 3},
      {"a lone sign fails", "1 - 2", 3},
      {"the file runs short", "1 2 3", 4},
      {"the end straight after a number", "1 2 3", 3},
      {"nothing but space", " \r\n\t ", 1},
      {"empty", "", 1},
      {"text after the needed numbers is never read", "1 2 3 junk,,,", 3},
      {"out of range values", "1e400 -1e400 1e-400 -1e-400", 4},
      {"big file, all of it", big, 120000},
      {"big file, all but the last", big, 119999},
      {"big file, one too many", big, 120001},
      {"big file with a bad number near the end",
       big.substr(0, big.size() - 300) + " x " + big.substr(big.size() - 300), 120000},
      {"big file of short numbers", shortNumbers, 150000},
      {"big file of full-precision numbers", fullPrecision, 100000},
      {"full precision with a 28-character run in the middle",
       fullPrecision.substr(0, fullPrecision.size() / 2) + " -1.23456789012345678901234e+05 " +
           fullPrecision.substr(fullPrecision.size() / 2),
       100000},
      // Every word is one number but these: the numbers after them sit
      // further on than the words before them tell.
      {"short numbers with words of several numbers",
       "1-2 " + shortNumbers.substr(0, third) + " 1-2+3" +
           shortNumbers.substr(third, twoThirds - third) + " -4+5e1-.5" +
           shortNumbers.substr(twoThirds),
       150008},
      {"a word of many numbers running far past a piece's end", longWordText,
       ScanSequentially(longWordText, 1 << 20).values.size()},
      {"short numbers with a word of two numbers every 100 KB", twoInAWordOften,
       ScanSequentially(twoInAWordOften, 1 << 20).values.size()},
      {"short numbers with a bad one in the middle",
       shortNumbers.substr(0, shortNumbers.size() / 2) + " 1,5 " +
           shortNumbers.substr(shortNumbers.size() / 2),
       150000},
      {"big file of integers and fixed fractions", integersAndFixed, 200000},
      {"integers and fixed fractions with a lone sign in the middle",
       integersAndFixed.substr(0, integersAndFixed.size() / 2) + " - " +
           integersAndFixed.substr(integersAndFixed.size() / 2),
       200000},
      {"integers and fixed fractions with an exponent without digits near the end",
       integersAndFixed.substr(0, integersAndFixed.size() - 100) + " 12e " +
           integersAndFixed.substr(integersAndFixed.size() - 100),
       200000},
  };
  // A split size of 1 hands even the short texts to several members, so
  // the cuts between their pieces fall inside them. A member that helps at
  // once counts every earlier piece it finds uncounted itself.
  struct Chunking {
    std::size_t minChunk, maxChunk, splitBytes = FastReadOptions{}.splitBytes;
    int helpAfter = FastReadOptions{}.helpAfterMicroseconds;
  };
  const Chunking chunkings[] = {
      {1024, 8 << 20}, {3, 3},      {17, 64},          {4096, 300000}, {1024, 8 << 20, 1},
      {3, 3, 1},       {17, 64, 1}, {4096, 300000, 1}, {17, 64, 1, 0}, {4096, 300000, 1, 0}};
  TestTempDir dir;
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("in.dat", c.text);
    const Sequential want = ScanSequentially(c.text, c.count);
    for (const Chunking& chunking : chunkings)
      for (int threads : {1, 2, 7}) {
        // Chunks of a few bytes are for the short texts; the big one would take long.
        if (chunking.maxChunk < 100 && c.text.size() > 1000) continue;
        SCOPED_TRACE("chunk " + std::to_string(chunking.maxChunk) + ", split " +
                     std::to_string(chunking.splitBytes) + ", help after " +
                     std::to_string(chunking.helpAfter) + ", threads " + std::to_string(threads));
        FastReadOptions options{threads, chunking.minChunk, chunking.maxChunk, chunking.splitBytes,
                                chunking.helpAfter};
        std::vector<double> got(c.count, -123.0);
        const FastRead result =
            ReadNumbersFast(dir.Path("in.dat"), got.data(), c.count, options, {});
        if (result == FastRead::kDone) {
          ASSERT_TRUE(want.ok);
          ASSERT_EQ(std::memcmp(got.data(), want.values.data(), c.count * sizeof(double)), 0);
        } else {
          ASSERT_EQ(result, FastRead::kSequentialNeeded);
          // Tiny chunks may hold no white space at all and hand over; with
          // chunks longer than every word, clean input is read here.
          ASSERT_TRUE(!want.ok || chunking.maxChunk < 100);
        }
      }
  }
}

TEST(ReadNumbersFastTest, MissingFileHandsOverAndProgressCanCancel) {
  TestTempDir dir;
  double v;
  EXPECT_EQ(ReadNumbersFast(dir.Path("absent.dat"), &v, 1, {}, {}), FastRead::kSequentialNeeded);

  dir.Write("in.dat", BigCleanText(20000));
  std::vector<double> out(20000);
  std::vector<double> fractions;
  const auto record = [&](double f) {
    fractions.push_back(f);
    return true;
  };
  ASSERT_EQ(ReadNumbersFast(dir.Path("in.dat"), out.data(), out.size(), {}, record),
            FastRead::kDone);
  EXPECT_GT(fractions.size(), 20u);
  for (std::size_t i = 1; i < fractions.size(); ++i) EXPECT_GT(fractions[i], fractions[i - 1]);
  EXPECT_EQ(
      ReadNumbersFast(dir.Path("in.dat"), out.data(), out.size(), {}, [](double) { return false; }),
      FastRead::kCancelled);
}

}  // namespace
}  // namespace solve
