// Writes the seed corpora of the number fuzzers: texts our own solution
// writer produces, and the number forms the rules single out.
//
//   solve_fuzz_seeds solve/core/numbers/fuzz/seeds
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "solve/core/numbers/solution_writer.h"

namespace {

namespace fs = std::filesystem;

// Creates the folder if needed and replaces a seed of the same index. Binary mode keeps the \r\n
// and \n sequences in the texts byte for byte. The temporary stream is flushed and closed at the
// end of its statement.
void Write(const fs::path& folder, int index, const std::string& bytes) {
  fs::create_directories(folder);
  char name[16];
  std::snprintf(name, sizeof name, "seed-%02d", index);
  std::ofstream(folder / name, std::ios::binary) << bytes;
}

std::string Solution(const std::vector<double>& values) {
  return solve::SolutionText(values.data(), values.size(), 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s SEED_FOLDER\n", argv[0]);
    return 2;
  }
  const fs::path root = argv[1];
  const double inf = std::numeric_limits<double>::infinity();

  // number_rules: a control byte, then the text.
  const std::vector<std::string> texts = {
      Solution({0.8, 1.4, 1.0 / 3, 2.0 / 3, 123456, 1e14, 1e15, 1e-5, 1e20, 0}),
      Solution({-2.5, 5e-324, 1.7976931348623157e308, 2.2250738585072014e-308, -0.0}),
      Solution({inf, -inf, std::nan("")}),
      "3 -0.25 .5 +7. 1.23E+03 4.56e-01 1,5",
      "1e5.3 1e5e3 2-3 0x10 -0 7e+2 1e 1e+ 5e 3",
      "123456789012345678901234567 1234567890123456789012345678",
      "1e9999999999999999999 -1e-9999999999999999999 0.0001e0000000000000000309",
      " \t\r\n\v\f9007199254740993\r\n-.e5",
      "1.5 -1.2345678901234567e+02 7 2.5e-3 1.999904759107019634e+03 3 -6.16371e-05\t"
      "45463670532.317383 -0.00078212345678901234 +1.234567890123E+05 1.42807e+07\r\n"
      "-123456789012.123456 0 -0.000000 3e23 98765432109876543210 1e5x 12",
  };
  // Multiplying by 37 spreads the control bytes so that the seeds start with different block rooms
  // and scanner chunks. Index 1 gives 37: room 37 % 16 = 5 and chunk 1 + (37 >> 5) = 2. Index 8
  // gives 296, which wraps to 40 in one byte.
  for (std::size_t i = 0; i < texts.size(); ++i) {
    Write(root / "number_rules", static_cast<int>(i),
          std::string(1, static_cast<char>(i * 37)) + texts[i]);
  }

  // system_reader: n - 1, the thread count - 1 and which inputs are pipes in
  // one byte, the matrix's length, the matrix, the column.
  int seed = 0;
  // Packs mixed-radix digits, so n must stay within 1..6 or it would spill into the thread digit.
  // For the second system, seed is 1 and n is 3: 2 + 6 + 24 = 32, which splits back into 32 % 6 =
  // 2, 32 / 6 % 4 = 1 and 32 / 24 = 1.
  const auto system = [&seed](int n, const std::string& matrix, const std::string& column) {
    const int control = n - 1 + 6 * (seed % 4) + 24 * (seed % 3 == 1) + 48 * (seed % 3 == 2);
    ++seed;
    // The length takes a single byte, so a matrix text can be at most 255 bytes long for it to be
    // recorded whole.
    return std::string(1, static_cast<char>(control)) + static_cast<char>(matrix.size()) + matrix +
           column;
  };
  // A braced list is evaluated left to right, so seed runs 0 to 5 in the order written; reordering
  // the entries changes their control bytes. The six calls use every thread digit and each pipe
  // choice twice.
  const std::vector<std::string> systems = {
      system(2, Solution({2, 1, 1, 3}), Solution({3, 5})),
      system(3, "1 2 3\n4 5 6\n7 8 10\n", "6 15 25\n"),
      system(2, "1 2", "5 6"),
      system(2, "2 1\r\n1 x", "3 5"),
      system(1, Solution({1e-5}), "1e9999999999999999999"),
      system(4, Solution({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), Solution({1, 2, 3, 4})),
  };
  for (std::size_t i = 0; i < systems.size(); ++i) {
    Write(root / "system_reader", static_cast<int>(i), systems[i]);
  }
  return 0;
}
