/*
 * Turns a byte stream into doubles through a sliding window: Next skips white space, has Fill top
 * the window up to a whole run, and hands that to ParseNumber. The unread bytes lie between pos_
 * and end_, and base_ turns an index in the buffer into an offset in the data, from which lines
 * and columns are worked out. A new failure goes through Fail, which records the stop that blocks
 * later reads and that DescribeStop puts into words.
 */
#include "solve/core/numbers/number_scanner.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "solve/core/numbers/number_syntax.h"

namespace solve {

// At least two runs, 56 bytes: a full buffer with fewer than 28 unread bytes then has pos_ at 29
// or more, so moving the tail frees room. Read is thus not asked for zero bytes, whose result of 0
// would pass for the end of the data.
NumberScanner::NumberScanner(ByteSource& source, std::size_t bufferSize)
    : source_(source),
      buffer_(bufferSize < 2 * kNumberRunLimit ? 2 * kNumberRunLimit : bufferSize) {}

bool NumberScanner::Fill(std::size_t want) {
  while (end_ - pos_ < want && !atEnd_) {
    if (end_ == buffer_.size()) {
      // Keep the unread tail, so that a number split across reads is whole.
      std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
      // base_ gains what pos_ is about to lose, so base_ + pos_ still names the same byte; this
      // must come before pos_ is reset.
      base_ += static_cast<std::int64_t>(pos_);
      end_ -= pos_;
      pos_ = 0;
    }
    Result<std::size_t> got = source_.Read(buffer_.data() + end_, buffer_.size() - end_);
    if (!got.ok()) return Fail(ScanStop::Reason::kReadError, std::move(got.status.message));
    // The end is not an error: Fill still returns true, possibly with fewer than `want` bytes.
    if (got.value == 0) atEnd_ = true;
    end_ += got.value;
  }
  return true;
}

bool NumberScanner::Fail(ScanStop::Reason reason, std::string text) {
  stop_.reason = reason;
  stop_.line = line_;
  // In "1 2\r\n3 abc 4" the second line starts at offset 5 and "abc" at 7, which gives column 3.
  stop_.column = base_ + static_cast<std::int64_t>(pos_) - lineStart_ + 1;
  stop_.text = std::move(text);
  return false;
}

bool NumberScanner::Next(double* value) {
  if (stop_.reason != ScanStop::Reason::kNone) return false;
  for (;;) {
    while (pos_ < end_ && IsNumberSpace(buffer_[pos_])) {
      if (buffer_[pos_] == '\n') {
        ++line_;
        lineStart_ = base_ + static_cast<std::int64_t>(pos_) + 1;
      }
      ++pos_;
    }
    if (pos_ < end_) break;
    if (atEnd_) return Fail(ScanStop::Reason::kEndOfData, "");
    if (!Fill(1)) return false;
  }
  // Without a full run in view, a number split across reads would parse as two: "12" and then "3"
  // for "123".
  if (!Fill(kNumberRunLimit)) return false;
  const std::size_t available = end_ - pos_;
  const ParsedNumber parsed = ParseNumber(std::string_view(buffer_.data() + pos_, available));
  if (parsed.status == NumberStatus::kOk) {
    *value = parsed.value;
    pos_ += parsed.length;
    ++count_;
    return true;
  }
  // Show the word that failed, up to the run limit.
  std::string text;
  for (std::size_t k = pos_; k < end_ && k - pos_ < kNumberRunLimit && !IsNumberSpace(buffer_[k]);
       ++k) {
    text += buffer_[k];
  }
  switch (parsed.status) {
    case NumberStatus::kTooLong:
      return Fail(ScanStop::Reason::kTooLong, text);
    case NumberStatus::kNoExponentDigits:
      return Fail(ScanStop::Reason::kNoExponentDigits, text);
    default:
      return Fail(ScanStop::Reason::kNotANumber, text);
  }
}

namespace {

// Quotes the text, with bytes that would garble a message written as \xNN.
std::string Quote(const std::string& text) {
  std::string out = "\"";
  // As a signed char, a byte from 0x80 up would be negative and %02X would print it sign-extended.
  for (unsigned char c : text) {
    if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\') {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace

std::string DescribeStop(const ScanStop& stop) {
  std::string where =
      "line " + std::to_string(stop.line) + ", column " + std::to_string(stop.column) + ": ";
  switch (stop.reason) {
    case ScanStop::Reason::kNone:
      return "no problem";
    case ScanStop::Reason::kEndOfData:
      return where + "the file ends there";
    case ScanStop::Reason::kNotANumber:
      return where + Quote(stop.text) + " is not a number";
    case ScanStop::Reason::kTooLong:
      return where + "the number starting " + Quote(stop.text) + " has 28 or more characters";
    case ScanStop::Reason::kNoExponentDigits:
      return where + Quote(stop.text) + " has no digits after its exponent letter";
    case ScanStop::Reason::kReadError:
      return where + "reading failed: " + stop.text;
  }
  return where;
}

}  // namespace solve
