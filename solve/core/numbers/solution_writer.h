// The text of a solution file: one value per line in the %.15g form of
// FormatSolutionValue, each line ending in CR LF, formatted in parallel.
//
//   std::string text = solve::SolutionText(x.Data(), x.Length(), 0);
//   // "0.8\r\n1.4\r\n"
#pragma once

#include <cstddef>
#include <string>

namespace solve {

// threads: 0 means every hardware thread; the text is the same for any count.
std::string SolutionText(const double* values, std::size_t count, int threads);

}  // namespace solve
