#include "solve/core/numbers/solution_writer.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "solve/core/base/thread_team.h"
#include "solve/core/numbers/number_format.h"

namespace solve {
namespace {

// FormatSolutionValue without a string per value.
void AppendLine(double value, std::string& out) {
  char buffer[kFormatGBufferSize + 2];
  char* end = FormatGTo(buffer, value, 15);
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
