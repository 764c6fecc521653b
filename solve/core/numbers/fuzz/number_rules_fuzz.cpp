// Differential fuzzing of the number readers. The sequential rules
// (ParseNumber, one number after another) are the definition of right; the
// short-number fast path, both block parsers and the buffered scanner must
// read the same numbers with the same bits and stop at the same place. The
// rules' own values are checked against the C library's strtod.
//
// Input: one control byte (block room, scanner chunk), then the text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "solve/core/numbers/byte_source.h"
#include "solve/core/numbers/number_scanner.h"
#include "solve/core/numbers/number_syntax.h"
#include "solve/core/numbers/short_number.h"

namespace {

using solve::NumberBlock;
using solve::NumberStatus;
using solve::ParsedNumber;

[[noreturn]] void Fail(const char* what, const std::string& text) {
  std::fprintf(stderr, "%s\ntext: \"%s\"\n", what, text.c_str());
  std::abort();
}

bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The numbers of text[pos, end) by the rules, at most `room` of them.
NumberBlock ReadByTheRules(const std::string& text, std::size_t pos, std::size_t end,
                           std::size_t room, std::vector<double>* values,
                           NumberStatus* failure = nullptr) {
  NumberBlock b;
  for (;;) {
    while (pos < end && solve::IsNumberSpace(text[pos])) ++pos;
    if (pos == end || b.count == room) break;
    const ParsedNumber p = solve::ParseNumber(std::string_view(text.data() + pos, end - pos));
    if (p.status != NumberStatus::kOk) {
      b.failed = true;
      if (failure) *failure = p.status;
      break;
    }
    values->push_back(p.value);
    ++b.count;
    pos += p.length;
  }
  b.pos = pos;
  return b;
}

// ParseNumber at one position against strtod, and the fast path where it answers.
void CheckOneNumber(const std::string& text, std::size_t pos) {
  const std::string_view rest(text.data() + pos, text.size() - pos);
  const ParsedNumber rules = solve::ParseNumber(rest);
  ParsedNumber fast;
  if (solve::ParseSimpleNumber(rest, &fast)) {
    if (fast.status != rules.status || fast.length != rules.length ||
        !SameBits(fast.value, rules.value)) {
      Fail("the short-number path differs from the rules", std::string(rest));
    }
  }
  if (rules.status != NumberStatus::kOk) return;
  if (rules.length == 0 || rules.length >= solve::kNumberRunLimit) {
    Fail("a number of impossible length", std::string(rest));
  }
  const std::string run(rest.substr(0, rules.length));
  char* end = nullptr;
  const double expected = std::strtod(run.c_str(), &end);
  if (end != run.c_str() + run.size()) Fail("strtod reads another run", run);
  if (!SameBits(expected, rules.value)) Fail("the value differs from strtod", run);
}

void CheckBlocks(const std::string& text, std::size_t end, std::size_t room) {
  std::vector<double> want;
  const NumberBlock rules = ReadByTheRules(text, 0, end, room, &want);
  std::vector<double> got(want.size() + 1);
  for (bool portable : {false, true}) {
    const NumberBlock b =
        portable ? solve::ParseNumberBlockPortable(text.data(), 0, end, got.data(), room)
                 : solve::ParseNumberBlock(text.data(), 0, end, got.data(), room);
    if (b.count != rules.count || b.pos != rules.pos || b.failed != rules.failed) {
      Fail(portable ? "the portable block stops elsewhere" : "the block stops elsewhere", text);
    }
    for (std::size_t i = 0; i < b.count; ++i) {
      if (!SameBits(got[i], want[i])) Fail("a block value differs from the rules", text);
    }
  }
}

void CheckScanner(const std::string& text, std::size_t chunk, std::size_t bufferSize) {
  std::vector<double> want;
  NumberStatus failure = NumberStatus::kOk;
  const NumberBlock rules = ReadByTheRules(text, 0, text.size(), SIZE_MAX, &want, &failure);
  const auto source = solve::MakeMemorySource(text, chunk);
  solve::NumberScanner scanner(*source, bufferSize);
  double v = 0.0;
  std::size_t count = 0;
  while (scanner.Next(&v)) {
    if (count >= want.size() || !SameBits(v, want[count]))
      Fail("the scanner reads otherwise", text);
    ++count;
  }
  if (count != want.size()) Fail("the scanner stops early", text);
  using Reason = solve::ScanStop::Reason;
  const Reason reason = !rules.failed                          ? Reason::kEndOfData
                        : failure == NumberStatus::kNotANumber ? Reason::kNotANumber
                        : failure == NumberStatus::kTooLong    ? Reason::kTooLong
                                                               : Reason::kNoExponentDigits;
  const solve::ScanStop& stop = scanner.stop();
  std::int64_t line = 1;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < rules.pos; ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  if (stop.reason != reason) Fail("the scanner stops for another reason", text);
  if (stop.line != line || stop.column != static_cast<std::int64_t>(rules.pos - lineStart) + 1) {
    Fail("the scanner stops at another place", text);
  }
  if (scanner.Next(&v)) Fail("a read after a stop succeeds", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned control = data[0];
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

  // Every number the rules meet, and every position for short inputs.
  if (text.size() <= 64) {
    for (std::size_t pos = 0; pos <= text.size(); ++pos) CheckOneNumber(text, pos);
  } else {
    std::size_t pos = 0;
    for (;;) {
      while (pos < text.size() && solve::IsNumberSpace(text[pos])) ++pos;
      CheckOneNumber(text, pos);
      const ParsedNumber p = solve::ParseNumber(std::string_view(text).substr(pos));
      if (p.status != NumberStatus::kOk) break;
      pos += p.length;
    }
  }

  // A block ending before the text does (bytes after it must not matter),
  // with room for all, none or a few numbers.
  const std::size_t room = control % 4 == 0 ? SIZE_MAX : control % 16;
  CheckBlocks(text, text.size(), room);
  if (!text.empty()) CheckBlocks(text, text.size() - 1 - (control >> 4) % text.size(), room);

  // Reads of one to eight bytes through the smallest buffer and a roomier one.
  CheckScanner(text, 1 + (control >> 5), 0);
  CheckScanner(text, 64, 100);
  return 0;
}
