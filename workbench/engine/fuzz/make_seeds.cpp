// Writes the seed corpora of the engine's fuzzers from the engine's own
// writers: number texts, and workspace files as Save writes them.
//
//   velna_fuzz_seeds workbench/engine/fuzz/seeds
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "workbench/engine/number_text.h"
#include "workbench/engine/workspace.h"
#include "workbench/engine/workspace_file.h"

namespace {

namespace fs = std::filesystem;

// Index 7 becomes "seed-07". An existing file of that name is overwritten, so each folder needs
// its own run of indices. Binary mode keeps line feeds in the seeds as they are.
void Write(const fs::path& folder, int index, const std::string& bytes) {
  fs::create_directories(folder);
  char name[16];
  std::snprintf(name, sizeof name, "seed-%02d", index);
  std::ofstream(folder / name, std::ios::binary) << bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s SEED_FOLDER\n", argv[0]);
    return 2;
  }
  const fs::path root = argv[1];
  // The order matters: the workspace seeds below index this list modulo 11 and so use the entries
  // up to 1.0 / 3, leaving out the smallest and largest doubles and infinity.
  const std::vector<double> values = {0,
                                      2,
                                      0.25,
                                      -1.5,
                                      1e-5,
                                      123.45,
                                      -0.000456,
                                      9.999,
                                      1e100,
                                      -2.5,
                                      1.0 / 3,
                                      5e-324,
                                      1.7976931348623157e308,
                                      std::numeric_limits<double>::infinity()};

  // k runs on through all three loops because they share a folder: 14 + 14 + 8 seeds, numbered 00
  // to 35.
  int k = 0;
  for (double v : values) Write(root / "leading_number", k++, velna::SignedNumberText(v));
  for (double v : values) Write(root / "leading_number", k++, velna::ScientificText(v, "0.00E+00"));
  // Texts in which blanks split the number or the number ends early, such as "1e", whose exponent
  // has no digits.
  for (const char* text :
       {" 1 2.5e1xyz", "\t-\n3", "2e0+3", "1e5-2", "2e0e3", "3e1.5", "1e", "+.5"}) {
    Write(root / "leading_number", k++, text);
  }

  k = 0;
  for (double v : values) {
    // The double goes in as raw bytes in the machine's own order, which is how the number_text
    // fuzzer copies it out.
    std::string bytes(sizeof v, '\0');
    std::memcpy(bytes.data(), &v, sizeof v);
    // The fuzzer replaces a first pattern byte whose low bit is set with "0.00E+00", so 0x01 and
    // two blanks become that pattern with two blanks after it. Seeds with an even index have no
    // pattern.
    if (k % 2) bytes += "\x01  ";  // a pattern that begins right, with two blanks
    Write(root / "number_text", k++, bytes);
  }

  // A file as Save writes it for each size, then cut short and with a count
  // beyond the workspace.
  k = 0;
  // Three seeds for each size, so k runs from 0 to 8.
  for (int n = 1; n <= 3; ++n) {
    velna::EquationWorkspace ws;
    velna::InitWorkspace(ws);
    velna::ResizeWorkspace(ws, n, n);
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) ws.matA(i, j) = values[static_cast<std::size_t>(i * n + j) % 11];
      ws.matB(i) = values[static_cast<std::size_t>(i + 3) % 11];
      ws.matX(i) = -values[static_cast<std::size_t>(i) % 11];
    }
    const std::string text = velna::WorkspaceFileText(ws, n);
    Write(root / "workspace_open", k++, std::string(1, static_cast<char>(n - 1)) + text);
    Write(root / "workspace_open", k++,
          std::string(1, static_cast<char>(n - 1)) + text.substr(0, text.size() / 2));
    Write(root / "workspace_open", k++, std::string(1, static_cast<char>(n - 2 + 4)) + text);
  }
  return 0;
}
