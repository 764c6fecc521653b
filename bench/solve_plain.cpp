// solve_plain: a solve-cli run done the plain way, for solve_cli_bench to time
// beside the real one. The same steps and the same bits, each by its
// straightforward version: the files read number by number by the sequential
// rules (ReadSystem's path for pipes), ForwardEliminateReference on a copy,
// BackSubstitute, the one-thread residual, and the solution written line by
// line in solve-cli's format through the same file replacement.
//
//   solve_plain N MATRIX COLUMN SOLUTION   (prints the discrepancy, as solve-cli does)
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "solve/core/kernel/dense_matrix.h"
#include "solve/core/kernel/dense_vector.h"
#include "solve/core/kernel/eliminate.h"
#include "solve/core/kernel/eliminate_reference.h"
#include "solve/core/kernel/residual.h"
#include "solve/core/numbers/byte_source.h"
#include "solve/core/numbers/number_format.h"
#include "solve/core/numbers/system_reader.h"
#include "solve/core/replace_file.h"

namespace {

// A descriptor of its own is read once and in order, as a pipe would be, so
// ReadSystem takes its sequential path.
solve::Result<std::unique_ptr<solve::ByteSource>> OpenInOrder(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return solve::OpenFileSource(name);  // for its error message
  solve::Result<std::unique_ptr<solve::ByteSource>> source = solve::OpenDescriptorSource(fd, "");
  ::close(fd);
  return source;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: solve_plain N MATRIX COLUMN SOLUTION\n", stderr);
    return 2;
  }
  const int n = std::stoi(argv[1]);
  solve::DenseMatrix a(n, n);
  solve::DenseVector b(n);
  solve::ReadSystemOptions options;
  options.threads = 1;
  options.open = OpenInOrder;
  const solve::Status read = solve::ReadSystem(n, argv[2], argv[3], a, b, {}, options);
  if (!read.ok) {
    std::fprintf(stderr, "solve_plain: %s\n", read.message.c_str());
    return 1;
  }
  solve::DenseMatrix ae(a);
  solve::DenseVector be(b);
  solve::ForwardEliminateReference(ae, be);
  solve::DenseVector x(n);
  solve::BackSubstitute(ae, be, x);
  const solve::DenseVector residual = solve::Subtract(solve::Multiply(a, x), b);
  const float discrepancy = static_cast<float>(solve::SquaredNorm(residual));
  std::string text;
  for (int i = 0; i < n; ++i) text += solve::FormatSolutionValue(x.Get(i)) + "\r\n";
  const solve::Status written = solve::ReplaceFile(argv[4], text);
  if (!written.ok) {
    std::fprintf(stderr, "solve_plain: cannot write \"%s\": %s\n", argv[4],
                 written.message.c_str());
    return 1;
  }
  std::printf("%s\n", solve::FormatDiscrepancy(discrepancy).c_str());
  return 0;
}
