#include "solve/core/solution_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "solve/core/thread_team.h"

namespace solve {
namespace {

// FormatSolutionValue without a string per value: to_chars into the output,
// then the exponent widened to three digits (1e+15 -> 1e+015).
void AppendLine(double value, std::string& out) {
  char buffer[48];
  char* end;
  if (std::isnan(value)) {
    end = std::strcpy(buffer, "nan") + 3;
  } else if (std::isinf(value)) {
    end = std::strcpy(buffer, value < 0 ? "-inf" : "inf") + (value < 0 ? 4 : 3);
  } else {
    end = std::to_chars(buffer, buffer + 40, value, std::chars_format::general, 15).ptr;
    char* e = static_cast<char*>(std::memchr(buffer, 'e', static_cast<std::size_t>(end - buffer)));
    if (e != nullptr && end - (e + 2) < 3) {
      const std::ptrdiff_t digits = end - (e + 2), pad = 3 - digits;
      std::memmove(e + 2 + pad, e + 2, static_cast<std::size_t>(digits));
      std::memset(e + 2, '0', static_cast<std::size_t>(pad));
      end += pad;
    }
  }
  *end++ = '\r';
  *end++ = '\n';
  out.append(buffer, end);
}

}  // namespace

std::string SolutionText(const double* values, std::size_t count, int threads) {
  // Below some ten thousand lines one thread is quicker than starting more.
  const std::size_t wanted = static_cast<std::size_t>(ResolveThreadCount(threads));
  const std::size_t parts = std::max<std::size_t>(1, std::min(wanted, count / 8192));
  std::vector<std::string> texts(parts);
  ThreadTeam team(static_cast<int>(parts));
  team.Run([&](int member) {
    const std::size_t p = static_cast<std::size_t>(member);
    const std::size_t first = count * p / parts, last = count * (p + 1) / parts;
    // Built locally: neighbouring strings share cache lines.
    std::string text;
    text.reserve((last - first) * 24);
    for (std::size_t i = first; i < last; ++i) AppendLine(values[i], text);
    texts[p] = std::move(text);
  });
  if (parts == 1) return std::move(texts[0]);
  std::size_t total = 0;
  for (const std::string& t : texts) total += t.size();
  std::string text;
  text.reserve(total);
  for (const std::string& t : texts) text += t;
  return text;
}

}  // namespace solve
