// The steps written out for a reader: as plain text with fixed-pitch grids
// (the window and the clipboard) or as a self-contained HTML page (a
// printable worksheet). Both come from one description of the report, so
// they say the same things.
//
//   FloatSteps f = ComputeSteps(system);
//   std::string text = StepsPlainText(f, StepsNumbers::Scientific);
//   std::string page = StepsHtml(f, StepsNumbers::Exact, &exact);
#pragma once

#include <string>
#include <vector>

#include "workbench/engine/elimination_steps.h"
#include "workbench/engine/exact_steps.h"

namespace velna {

enum class StepsNumbers {
  Scientific,     // as the workbench shows numbers: 0.00E+00
  FullPrecision,  // the shortest decimal that reads back as the same double
  Exact,          // fractions from the exact steps
};

// The pieces a report is made of; the two renderings lay them out.
struct ReportGrid {
  std::vector<std::string> header;  // column titles, B's last
  struct Cell {
    std::string text;
    bool changed = false;
  };
  std::vector<std::vector<Cell>> rows;  // row i at i - 1, B's cell last
};

class ReportWriter {
 public:
  virtual ~ReportWriter() = default;
  virtual void Title(const std::string& text) = 0;
  virtual void Heading(const std::string& text) = 0;
  virtual void Line(const std::string& text, int indent = 0) = 0;
  virtual void Grid(const ReportGrid& grid) = 0;
};

// Writes the report of `floating` in the chosen numbers; Exact needs `exact`.
void WriteStepsReport(const FloatSteps& floating, StepsNumbers numbers, const ExactSteps* exact,
                      ReportWriter& writer);

// Plain text, lines ending in "\n": grids with right-aligned columns, "|"
// before B, and "*" after every entry that the step changed.
std::string StepsPlainText(const FloatSteps& floating, StepsNumbers numbers,
                           const ExactSteps* exact = nullptr);

// A whole HTML page with its own style sheet; changed entries are marked.
std::string StepsHtml(const FloatSteps& floating, StepsNumbers numbers,
                      const ExactSteps* exact = nullptr);

}  // namespace velna
