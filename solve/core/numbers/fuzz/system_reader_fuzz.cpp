// Differential fuzzing of ReadSystem: on small systems, at one to four
// threads, it must give what the sequential rules give, interleaved row by
// row: the same numbers bit for bit, or the same error (file, count, place).
//
// Input: a control byte (n - 1 mod 6, then the thread count - 1 mod 4, then
// whether the matrix and the column come through a pipe instead of a file,
// then whether the matrix is read in chunks of a few bytes), the matrix
// file's length (mod what is left), then the matrix file's bytes and the
// column file's. Every member of the reader's team gets a piece of even the
// shortest file.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "solve/core/kernel/dense_matrix.h"
#include "solve/core/kernel/dense_vector.h"
#include "solve/core/numbers/byte_source.h"
#include "solve/core/numbers/number_scanner.h"
#include "solve/core/numbers/system_reader.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s\n%s\n", what, detail.c_str());
  std::abort();
}

// One folder for the whole run, in memory where the system has it.
const std::string& Folder() {
  // Never freed: the exit handler that removes the folder runs after every
  // static object is gone.
  static const std::string* const folder = [] {
    const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/solve-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) Fail("mkdtemp failed", pattern);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(*folder, ignored);
    });
    return new std::string(pattern);
  }();
  return *folder;
}

// A pipe holding `content`, its writing end closed; read through /dev/fd as
// a shell's <(...) gives it. None when not wanted or too big to write at once.
struct Pipe {
  int fd = -1;
  Pipe(bool wanted, const std::string& content) {
    int ends[2];
    if (!wanted || content.size() > 60000 || ::pipe(ends) != 0) return;
    if (::write(ends[1], content.data(), content.size()) == static_cast<ssize_t>(content.size())) {
      fd = ends[0];
    } else {
      ::close(ends[0]);
    }
    ::close(ends[1]);
  }
  ~Pipe() {
    if (fd >= 0) ::close(fd);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  std::string Path() const { return "/dev/fd/" + std::to_string(fd); }
};

void WriteFile(const std::string& path, const std::string& content) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr || std::fwrite(content.data(), 1, content.size(), f) != content.size()) {
    Fail("cannot write", path);
  }
  std::fclose(f);
}

struct Expected {
  bool ok = true;
  std::string error;
  std::vector<double> a, b;
};

std::string ShortRead(const char* role, const std::string& path, const solve::NumberScanner& s,
                      long long needed) {
  return std::string(role) + " \"" + path + "\": read " + std::to_string(s.count()) + " of " +
         std::to_string(needed) + (needed == 1 ? " number" : " numbers") + "; stopped at " +
         solve::DescribeStop(s.stop());
}

// The rules: n numbers of the matrix, then one of the column, row by row.
Expected ReadByTheRules(int n, const std::string& matrix, const std::string& column,
                        const std::string& matrixPath, const std::string& columnPath) {
  const auto m = solve::MakeMemorySource(matrix), c = solve::MakeMemorySource(column);
  solve::NumberScanner ms(*m, 64), cs(*c, 64);
  Expected e;
  double v = 0.0;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      if (!ms.Next(&v)) return {false, ShortRead("matrix file", matrixPath, ms, n * n), {}, {}};
      e.a.push_back(v);
    }
    if (!cs.Next(&v)) return {false, ShortRead("column file", columnPath, cs, n), {}, {}};
    e.b.push_back(v);
  }
  return e;
}

bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int n = 1 + data[0] % 6;
  const std::string rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::size_t split = rest.empty() ? 0 : data[1] % (rest.size() + 1);
  const std::string matrix = rest.substr(0, split), column = rest.substr(split);
  std::string matrixPath = Folder() + "/m.dat", columnPath = Folder() + "/s.dat";
  WriteFile(matrixPath, matrix);
  WriteFile(columnPath, column);
  const Pipe matrixPipe(data[0] / 24 % 2 == 1, matrix);
  const Pipe columnPipe(data[0] / 48 % 2 == 1, column);
  if (matrixPipe.fd >= 0) matrixPath = matrixPipe.Path();
  if (columnPipe.fd >= 0) columnPath = columnPipe.Path();
  const Expected want = ReadByTheRules(n, matrix, column, matrixPath, columnPath);

  // One thread count per input: the reader's buffers make a call slow under
  // the sanitizers, and the corpus covers every count anyway.
  const int threads = 1 + data[0] / 6 % 4;
  solve::DenseMatrix a(n, n);
  solve::DenseVector b(n);
  solve::ReadSystemOptions options;
  options.threads = threads;
  options.parallel.splitBytes = 1;
  const bool tinyChunks = data[0] / 96 == 1;
  if (tinyChunks) options.parallel.minChunk = options.parallel.maxChunk = 16;
  const solve::Status s = solve::ReadSystem(n, matrixPath, columnPath, a, b, {}, options);
  const std::string where = "n = " + std::to_string(n) + ", threads = " + std::to_string(threads) +
                            (tinyChunks ? ", 16-byte chunks" : "") + "\nmatrix: \"" + matrix +
                            "\"\ncolumn: \"" + column + "\"\n" + s.message;
  if (s.cancelled) Fail("cancelled without being asked", where);
  if (s.ok != want.ok)
    Fail(s.ok ? "read what the rules refuse" : "refused what the rules read", where);
  if (!s.ok) {
    if (s.message != want.error)
      Fail(("another error; the rules say " + want.error).c_str(), where);
    return 0;
  }
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      if (!SameBits(a.Get(i, j), want.a[static_cast<std::size_t>(i * n + j)])) {
        Fail("a matrix number differs", where);
      }
    }
    if (!SameBits(b.Get(i), want.b[static_cast<std::size_t>(i)]))
      Fail("a column number differs", where);
  }
  return 0;
}
