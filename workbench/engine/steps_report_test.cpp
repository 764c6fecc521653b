/*
 * Pins the wording and the arithmetic of the step reports for small systems whose results can be
 * worked out by hand. Most tests pass their matrix through Make, which copies a filled workspace,
 * runs the floating-point steps and then derives the exact steps from them; the result is rendered
 * as text or HTML. Lines serves checks on whole lines, where indentation and padding count, while
 * Contains looks for a fragment anywhere. The tests share no state, so they can run in any order.
 */
#include "workbench/engine/steps_report.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "workbench/engine/testing/workspace_fixture.h"

namespace velna {
namespace {

// getline drops each "\n", so blank lines inside the text stay as empty entries, but the newline
// that ends the text adds none.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

bool Contains(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

struct Report {
  FloatSteps floating;
  ExactSteps exact;
};

// `a` is row-major with n * n values and `b` has n. The floating steps must come first because the
// exact steps take them as input, and the system must be one for which ComputeExactSteps gives a
// result, since it is dereferenced here.
Report Make(int n, const std::vector<double>& a, const std::vector<double>& b) {
  const SystemCopy system = CopySystem(MakeWorkspace(n, a, b), n).value;
  Report r{ComputeSteps(system), {}};
  r.exact = *ComputeExactSteps(system, r.floating);
  return r;
}

// The 0 at A(1,1) forces an exchange, after which m(2) is 0 / 1 = 0. Row 2 therefore owes its
// marks to the exchange alone, which alters all six entries.
TEST(StepsPlainText, SmallExchangeLineByLine) {
  const Report r = Make(2, {0, 1, 1, 0}, {1, 2});
  const std::vector<std::string> expected = {
      "Steps of the solve: 2 equations in 2 unknowns",
      "=============================================",
      "Numbers: scientific, as the workbench shows them (0.00E+00).",
      "Pivot rule: in column k the row with the largest absolute value from row k down; of equal "
      "values the",
      "  uppermost row is kept, so the diagonal row wins a tie.",
      "* marks an entry that the step changed.",
      "Entries below the diagonal of a finished column are shown as 0: the solver never reads them "
      "again.",
      "",
      "[A | B] at the start",
      "--------------------",
      "    |        1         2  |        B",
      "  1 | 0.00E+00  1.00E+00  | 1.00E+00",
      "  2 | 1.00E+00  0.00E+00  | 2.00E+00",
      "",
      "Step 1: column 1",
      "----------------",
      "Pivot: row 2: |A(2,1)| = 1.00E+00 is the largest from row 1 down.",
      "  Compared: |A(1,1)| = 0.00E+00, |A(2,1)| = 1.00E+00",
      "Exchange: rows 1 and 2 change places.",
      "Multiplier m(i) = A(i,1) / A(1,1):",
      "  m(2) = 0.00E+00 / 1.00E+00 = 0.00E+00",
      "Each row i below becomes row i - m(i) x row 1 (column 2 and B).",
      "",
      "[A | B] after step 1:",
      "    |        1         2  |        B",
      "  1 | 1.00E+00* 0.00E+00* | 2.00E+00*",
      "  2 | 0.00E+00* 1.00E+00* | 1.00E+00*",
      "",
      "The elimination is complete: A is upper triangular.",
      "",
      "Back substitution",
      "-----------------",
      "X(2) = B(2) / A(2,2) = 1.00E+00 / 1.00E+00 = 1.00E+00",
      "X(1) = (B(1) - s) / A(1,1), with s = X(2) x A(1,2)",
      "  s = 1.00E+00 x 0.00E+00 = 0.00E+00",
      "  X(1) = (2.00E+00 - 0.00E+00) / 1.00E+00 = 2.00E+00 / 1.00E+00 = 2.00E+00",
      "",
      "X",
      "-",
      "X( 1) = 2.00E+00",
      "X( 2) = 1.00E+00",
      "",
      "The X box shows:",
      "  X( 1) =  2",
      "  X( 2) =  1",
  };
  EXPECT_EQ(Lines(StepsPlainText(r.floating, StepsNumbers::Scientific)), expected);
}

TEST(StepsPlainText, NumbersInTheChosenForm) {
  // The double nearest 1/3 enters the exact steps as its shortest decimal, 0.3333333333333333.
  // Subtracting 1/3 x 1 from that leaves -1/(3*10^16) rather than 0, and B(2) becomes 2 - 1/3 =
  // 5/3.
  const Report r = Make(2, {3, 1, 1, 1.0 / 3}, {1, 2});
  const std::string scientific = StepsPlainText(r.floating, StepsNumbers::Scientific);
  const std::string full = StepsPlainText(r.floating, StepsNumbers::FullPrecision);
  const std::string exact = StepsPlainText(r.floating, StepsNumbers::Exact, &r.exact);
  EXPECT_TRUE(Contains(scientific, "  m(2) = 1.00E+00 / 3.00E+00 = 3.33E-01"));
  EXPECT_TRUE(Contains(full, "  m(2) = 1 / 3 = 0.3333333333333333"));
  EXPECT_TRUE(Contains(exact, "  m(2) = 1 / 3 = 1/3"));
  EXPECT_TRUE(Contains(exact, "  2 | 0* -1/(3*10^16)* | 5/3*"));
  // Exact mode without exact steps falls back to full precision.
  EXPECT_EQ(StepsPlainText(r.floating, StepsNumbers::Exact), full);
}

TEST(StepsPlainText, WhereTheSolverStopsAndWhatItReports) {
  struct Case {
    const char* name;
    int n;
    std::vector<double> a, b;
    std::vector<std::string> lines;  // each appears in the text
  };
  // One case for each place where the solve can stop. Overflow: m(2) = -1, so A(2,2) becomes 1e308
  // + 1e308, too large for a double. Zero column: both candidates are 0, so the multiplier is 0 /
  // 0. Last case: rows 1 and 2 are exchanged and m(2) = 0.5 turns row 2 into 2 - 0.5 x 4 = 0 and 3
  // - 0.5 x 6 = 0, which only fails in back substitution.
  const Case cases[] = {
      {"overflow",
       2,
       {1, 1e308, -1, 1e308},
       {1, 1},
       {"  Row 2 has the same magnitude; the uppermost row is kept.",
        "The solver stops here: A(2,2) - m(2) x A(1,2) is beyond the largest double.",
        "[A | B] where the solver stopped:", "  none (matX holds 0 for every unknown).",
        "Result: Can't Evaluate Matrix (the X box keeps what it showed before)."}},
      {"zero column",
       2,
       {0, 1, 0, 2},
       {1, 1},
       {"Pivot: none. Column 1 is 0 from row 1 down, so row 1 stays.",
        "The solver stops here: m(2) = A(2,1) / A(1,1) is 0 / 0."}},
      {"X(n) divides by 0",
       2,
       {1, 2, 2, 4},
       {3, 6},
       {"X(2) = B(2) / A(2,2) = 0.00E+00 / 0.00E+00",
        "The solver stops here: A(2,2) is 0, and the division by it fails.", "  X( 2) = NAN"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Report r = Make(c.n, c.a, c.b);
    const std::vector<std::string> lines =
        Lines(StepsPlainText(r.floating, StepsNumbers::Scientific));
    // Whole lines are compared, so leading spaces matter; a missing line is printed and the
    // remaining ones are still checked.
    for (const std::string& want : c.lines)
      EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end()) << want;
  }
}

TEST(StepsPlainText, ExactUnknownsAndTheComparison) {
  // By hand: m(2) = m(3) = 1/2 leaves 5/2 and 1/2 in column 2, so the next multiplier is 1/5. Row
  // 3 ends as 17/5 with B = 11/5, giving X(3) = 11/17.
  const Report fractional = Make(3, {2, 1, 1, 1, 3, 1, 1, 1, 4}, {1, 2, 3});
  const std::string text =
      StepsPlainText(fractional.floating, StepsNumbers::Exact, &fractional.exact);
  // The "\n" at both ends ties the match to a complete line.
  EXPECT_TRUE(Contains(text, "\nX( 1) = -1/17, about -0.058823529411764706\n"));
  EXPECT_TRUE(Contains(text, "\nX( 3) = 11/17, about 0.64705882352941176\n"));
  EXPECT_TRUE(Contains(text, "  m(3) = (1/2) / (5/2) = 1/5\n"));
  EXPECT_TRUE(Contains(text, "Floating point against exact"));

  // The rows are linearly dependent, so exact elimination ends with A(3,3) = 0, while the
  // floating-point run still finishes.
  const Report singular = Make(3, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3});
  const std::string s = StepsPlainText(singular.floating, StepsNumbers::Exact, &singular.exact);
  EXPECT_TRUE(Contains(s, "A(3,3) is exactly 0 after the elimination: the matrix is singular."));
  EXPECT_TRUE(Contains(s, "The exact matrix is singular: the system has no unique solution."));
  EXPECT_TRUE(
      Contains(s, "The exact matrix is singular, but the floating-point solver did not notice"));

  // 2.0 / 3 counts as 0.6666666666666666 in the exact steps, so A(3,2) = 0.6 - 0.9 x
  // 0.6666666666666666 = 6/10^17 = 3/(5*10^16), while A(2,2) cancels to exactly 0. The two solvers
  // thus choose different pivot rows.
  const Report fallback = Make(3, {1, 2.0 / 3, 0.2, 1, 2.0 / 3, 0.6, 0.9, 0.6, 0.6}, {1, 1, 1});
  const std::string f = StepsPlainText(fallback.floating, StepsNumbers::Exact, &fallback.exact);
  EXPECT_TRUE(Contains(f,
                       "Pivot: row 3: |A(3,2)| = 3/(5*10^16). The floating-point solver took "
                       "row 2, which is exactly 0 here;"));
  EXPECT_TRUE(Contains(f, "The floating-point solver stopped at step 2 (a division by 0; Can't"));

  // Exactly, X(2) = (5/3) / (-1/(3*10^16)) = -5*10^16; in floating point the same divisor is 0.
  const Report zero = Make(2, {3, 1, 1, 1.0 / 3}, {1, 2});
  const std::string z = StepsPlainText(zero.floating, StepsNumbers::Exact, &zero.exact);
  EXPECT_TRUE(Contains(z, "\nX( 2) = -5*10^16\n"));
  EXPECT_TRUE(Contains(z, "The floating-point solver stopped in back substitution at X(2)"));
}

TEST(StepsPlainText, AboveTenUnknownsOnlyPivotsAndMultipliers) {
  const int n = 12;
  std::vector<double> a(n * n), b(n, 1);
  // The 4 on the diagonal outweighs the other entries of its row and column together, so each
  // pivot stays in place and all 11 steps run.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) a[i * n + j] = i == j ? 4 : 1.0 / (1 + i + j);
  const FloatSteps f = ComputeSteps(CopySystem(MakeWorkspace(n, a, b), n).value);
  const std::string text = StepsPlainText(f, StepsNumbers::Scientific);
  EXPECT_TRUE(Contains(text, "With more than 10 unknowns the matrices are not shown"));
  EXPECT_FALSE(Contains(text, "[A | B]"));
  // A bar with a space on both sides occurs only before B in a grid; the bars of |A(i,k)| don't
  // match.
  EXPECT_FALSE(Contains(text, " | "));
  EXPECT_TRUE(Contains(text, "Step 11: column 11"));
  EXPECT_TRUE(Contains(text, "Multipliers m(i) = A(i,1) / A(1,1), rows 2 to 12:"));
  EXPECT_TRUE(Contains(text, "m(12) = "));
  EXPECT_TRUE(Contains(text, "\nX( 12) = "));
}

TEST(StepsHtml, SelfContainedPageWithTheMarks) {
  const Report r = Make(2, {0, 1, 1, 0}, {1, 2});
  const std::string page = StepsHtml(r.floating, StepsNumbers::FullPrecision);
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_TRUE(Contains(page, "<title>Steps</title>"));
  EXPECT_TRUE(Contains(page, "<style>"));
  // None of these may occur even once, or the page could depend on something outside itself.
  for (const char* outside : {"src=", "href=", "http", "<link", "<script"})
    EXPECT_FALSE(Contains(page, outside)) << outside;
  // The step changes all six entries of [A | B]; the start grid marks none.
  std::size_t marked = 0;
  // The closing quote and bracket limit the count to class attributes of cells, so a style rule
  // for the same class isn't counted.
  for (std::size_t at = page.find("changed\">"); at != std::string::npos;
       at = page.find("changed\">", at + 1))
    ++marked;
  EXPECT_EQ(marked, 6u);
  EXPECT_TRUE(Contains(page, "<td class=\"b changed\">2*</td>"));
  EXPECT_TRUE(Contains(page, "<h2>Back substitution</h2>"));
  EXPECT_TRUE(Contains(page, "<p class=\"in\">X( 1) =  2</p>"));
  EXPECT_EQ(page.substr(page.size() - 8), "</html>\n");
}

}  // namespace
}  // namespace velna
