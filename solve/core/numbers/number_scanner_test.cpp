/*
 * Runs NumberScanner over texts in memory and over a source that fails midway, and checks the
 * values, the count, and the place and wording of the stop. ReadAll drains a scanner until Next
 * refuses, which leaves stop() ready to be examined. Small chunks and a small buffer exercise the
 * refilling that a short text in the default buffer would hardly touch.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "solve/core/numbers/byte_source.h"
#include "solve/core/numbers/number_scanner.h"

namespace solve {
namespace {

using Reason = ScanStop::Reason;

std::vector<double> ReadAll(NumberScanner& scanner) {
  std::vector<double> values;
  double v;
  while (scanner.Next(&v)) values.push_back(v);
  return values;
}

TEST(NumberScannerTest, SameNumbersWhateverTheReadSizes) {
  // Every kind of white space, CR LF line ends, and numbers that straddle reads.
  const std::string text = " 1\t-2.5\r\n3e2\v\f.25  \n\n+7. 1.23456789012345678e-3";
  const std::vector<double> expected = {1, -2.5, 300, 0.25, 7, 1.23456789012345678e-3};
  for (std::size_t chunk : {1, 2, 3, 7, 64}) {
    SCOPED_TRACE(chunk);
    auto source = MakeMemorySource(text, chunk);
    // 56 is twice kNumberRunLimit, the smallest size the constructor does not raise.
    NumberScanner scanner(*source, 56);
    EXPECT_EQ(ReadAll(scanner), expected);
    EXPECT_EQ(scanner.count(), 6);
    // The text ends straight after its last number, which still counts; only the next read reports
    // the end.
    EXPECT_EQ(scanner.stop().reason, Reason::kEndOfData);
  }
}

TEST(NumberScannerTest, SmallBufferOverManyNumbers) {
  std::string text;
  std::vector<double> expected;
  for (int i = 0; i < 2000; ++i) {
    // The text comes to over 8000 bytes for a 56-byte buffer, so the unread tail has to be moved
    // to the front many times. Each value ends in .5, which a double holds exactly, so comparing
    // with == is sound.
    text += std::to_string(i) + ".5" + (i % 7 == 0 ? "\r\n" : " ");
    expected.push_back(i + 0.5);
  }
  auto source = MakeMemorySource(text, 5);
  NumberScanner scanner(*source, 56);
  EXPECT_EQ(ReadAll(scanner), expected);
}

struct StopCase {
  std::string text;
  int count;  // numbers read before the stop
  Reason reason;
  const char* description;
};

TEST(NumberScannerTest, WhereAndWhyReadingStops) {
  const StopCase cases[] = {
      {"", 0, Reason::kEndOfData, "line 1, column 1: the file ends there"},
      {"5", 1, Reason::kEndOfData, "line 1, column 2: the file ends there"},
      {"1 2\r\n", 2, Reason::kEndOfData, "line 2, column 1: the file ends there"},
      {"1 2\r\n3 abc 4", 3, Reason::kNotANumber, "line 2, column 3: \"abc\" is not a number"},
      {"1,5", 1, Reason::kNotANumber, "line 1, column 2: \",5\" is not a number"},
      {"\n\n  + 3", 0, Reason::kNotANumber, "line 3, column 3: \"+\" is not a number"},
      {"1 2e+ 3", 1, Reason::kNoExponentDigits,
       "line 1, column 3: \"2e+\" has no digits after its exponent letter"},
      {"0 12345678901234567890123456789", 1, Reason::kTooLong,
       "line 1, column 3: the number starting \"1234567890123456789012345678\" has 28 or more "
       "characters"},
      {"1 \x01\"x", 1, Reason::kNotANumber, "line 1, column 3: \"\\x01\\x22x\" is not a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto source = MakeMemorySource(c.text, 3);
    NumberScanner scanner(*source);
    EXPECT_EQ(ReadAll(scanner).size(), static_cast<std::size_t>(c.count));
    EXPECT_EQ(scanner.stop().reason, c.reason);
    EXPECT_EQ(DescribeStop(scanner.stop()), c.description);
  }
}

TEST(NumberScannerTest, AfterAFailureEveryReadFailsAndTheStopStays) {
  auto source = MakeMemorySource("1 x 2 3");
  NumberScanner scanner(*source);
  double v = -1;
  ASSERT_TRUE(scanner.Next(&v));
  EXPECT_FALSE(scanner.Next(&v));
  EXPECT_FALSE(scanner.Next(&v));
  EXPECT_EQ(v, 1.0);  // nothing stored by the failed reads
  EXPECT_EQ(scanner.count(), 1);
  // Still the place of "x", at offset 2, after the repeated read.
  EXPECT_EQ(scanner.stop().column, 3);
}

// Serves "4" and 40 blanks, then fails.
class FailingSource : public ByteSource {
 public:
  // Reports all 41 bytes on the first call, so the caller must offer that much room; a fresh
  // scanner offers its whole buffer, at least 56 bytes.
  Result<std::size_t> Read(char* buffer, std::size_t size) override {
    if (served_) return {Status::Error("Input/output error")};
    served_ = true;
    // The blanks let the first Next see a full 28-character run in one read. With "4" alone it
    // would read again, meet the error and fail before parsing the number.
    const std::string text = "4" + std::string(40, ' ');
    text.copy(buffer, size);
    return {Status::Ok(), text.size()};
  }

 private:
  bool served_ = false;
};

TEST(NumberScannerTest, ReadErrorsStopWithTheReason) {
  FailingSource source;
  NumberScanner scanner(source);
  double v;
  ASSERT_TRUE(scanner.Next(&v));
  EXPECT_EQ(v, 4.0);
  // Skips the 40 blanks, finds the buffer used up and reads again, so the error is placed after 41
  // bytes, at column 42.
  EXPECT_FALSE(scanner.Next(&v));
  EXPECT_EQ(scanner.stop().reason, Reason::kReadError);
  EXPECT_EQ(DescribeStop(scanner.stop()), "line 1, column 42: reading failed: Input/output error");
}

}  // namespace
}  // namespace solve
