// Open of any file: a refused file leaves the workspace bit for bit as it
// was; an accepted one saves and opens again to the same workspace, up to
// the file's three significant digits, and from then on nothing changes.
//
// Input: the workspace size - 1 (mod 4), then the file's bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "workbench/engine/number_text.h"
#include "workbench/engine/workspace.h"
#include "workbench/engine/workspace_file.h"

namespace {

using velna::EquationWorkspace;

[[noreturn]] void Fail(const char* what, const std::string& file) {
  std::fprintf(stderr, "%s\nfile: \"%s\"\n", what, file.c_str());
  std::abort();
}

const std::string& Folder() {
  // Never freed: the exit handler that removes the folder runs after every
  // static object is gone.
  static const std::string* const folder = [] {
    const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/velna-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) Fail("mkdtemp failed", pattern);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(*folder, ignored);
    });
    return new std::string(pattern);
  }();
  return *folder;
}

std::string ReadAll(const std::string& path) {
  std::string text;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
      text.append(buffer, got);
    std::fclose(f);
  }
  return text;
}

bool SameMatrix(const velna::Matrix& a, const velna::Matrix& b) {
  return a.rows() == b.rows() && a.cols() == b.cols() &&
         std::memcmp(a.data(), b.data(), sizeof(double) * a.rows() * a.cols()) == 0;
}
bool SameVector(const velna::Vector& a, const velna::Vector& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), sizeof(double) * a.size()) == 0;
}
bool Same(const EquationWorkspace& a, const EquationWorkspace& b) {
  return SameMatrix(a.matA, b.matA) && SameVector(a.matB, b.matB) && SameVector(a.matX, b.matX) &&
         SameMatrix(a.workA, b.workA) && SameVector(a.workB, b.workB) &&
         a.prevNumOfRow == b.prevNumOfRow && a.isDirty == b.isDirty;
}

// A workspace whose every entry is distinct, so any stray write shows.
EquationWorkspace Filled(int size) {
  EquationWorkspace ws;
  velna::InitWorkspace(ws);
  if (!velna::ResizeWorkspace(ws, size, size).ok) Fail("cannot resize", "");
  for (int i = 1; i <= size; ++i) {
    for (int j = 1; j <= size; ++j) ws.matA(i, j) = ws.workA(i, j) = -1.0 / (i * 7 + j);
    ws.matB(i) = ws.workB(i) = 1000.5 + i;
    ws.matX(i) = 0.25 * i;
  }
  ws.isDirty = 1;
  return ws;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int rows = 1 + data[0] % 4;
  const std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string path = Folder() + "/in.vln", saved = Folder() + "/saved.vln";
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
  }
  const EquationWorkspace before = Filled(rows);
  EquationWorkspace ws = before;
  if (!velna::OpenWorkspaceFile(ws, rows, path).ok) {
    if (!Same(ws, before)) Fail("a refused file changed the workspace", file);
    return 0;
  }
  if (!SameVector(ws.matX, before.matX) || ws.isDirty != before.isDirty) {
    Fail("open changed X or isDirty", file);
  }

  // Save, open that, save again: the two saves are the same bytes, and
  // opening the second changes nothing more.
  if (!velna::SaveWorkspaceFile(ws, rows, saved).ok) Fail("cannot save what was opened", file);
  const std::string first = ReadAll(saved);
  EquationWorkspace again = ws;
  if (!velna::OpenWorkspaceFile(again, rows, saved).ok) Fail("cannot open what was saved", first);
  for (int i = 1; i <= rows; ++i) {
    for (int j = 1; j <= rows; ++j) {
      if (velna::ScientificText(again.matA(i, j), "0.00E+00") !=
          velna::ScientificText(ws.matA(i, j), "0.00E+00")) {
        Fail("A came back as another three-digit value", first);
      }
    }
    if (velna::ScientificText(again.matB(i), "0.00E+00") !=
        velna::ScientificText(ws.matB(i), "0.00E+00")) {
      Fail("B came back as another three-digit value", first);
    }
  }
  if (!velna::SaveWorkspaceFile(again, rows, saved).ok) Fail("cannot save again", first);
  if (ReadAll(saved) != first) Fail("the second save differs from the first", first);
  const EquationWorkspace settled = again;
  if (!velna::OpenWorkspaceFile(again, rows, saved).ok || !Same(again, settled)) {
    Fail("opening the second save changed the workspace", first);
  }
  return 0;
}
