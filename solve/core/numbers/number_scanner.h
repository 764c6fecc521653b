// Reads numbers one after another from a ByteSource, through a large buffer,
// and remembers where and why reading stopped.
//
//   solve::NumberScanner scanner(*source);
//   double v;
//   while (scanner.Next(&v)) { ... }
//   std::string why = solve::DescribeStop(scanner.stop());
//   // "line 2, column 5: \"1,5\" is not a number"
//
// Once a read has failed, every later read fails too and the stop stays the
// first one. The end of the data straight after a number is not a failure;
// the next read meets it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "solve/core/numbers/byte_source.h"

namespace solve {

struct ScanStop {
  enum class Reason { kNone, kEndOfData, kNotANumber, kTooLong, kNoExponentDigits, kReadError };
  Reason reason = Reason::kNone;
  std::int64_t line = 1;    // 1-based, counted by line feeds
  std::int64_t column = 1;  // 1-based byte position in that line
  std::string text;         // the offending characters, or the read error
};

class NumberScanner {
 public:
  explicit NumberScanner(ByteSource& source, std::size_t bufferSize = std::size_t{1} << 20);

  // Stores the next number in *value and returns true, or returns false
  // with stop() telling why.
  bool Next(double* value);

  const ScanStop& stop() const { return stop_; }
  std::int64_t count() const { return count_; }  // numbers read so far

 private:
  // Makes at least `want` bytes available from pos_ unless the data ends
  // first. Returns false on a read error.
  bool Fill(std::size_t want);
  bool Fail(ScanStop::Reason reason, std::string text);

  ByteSource& source_;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool atEnd_ = false;
  std::int64_t base_ = 0;       // offset in the data of buffer_[0]
  std::int64_t lineStart_ = 0;  // offset in the data of the current line
  std::int64_t line_ = 1;
  std::int64_t count_ = 0;
  ScanStop stop_;
};

// "line L, column C: <what>" for a user-facing message.
std::string DescribeStop(const ScanStop& stop);

}  // namespace solve
