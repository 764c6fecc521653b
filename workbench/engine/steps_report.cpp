/*
 * Turns the recorded steps of a solve into a readable report, as plain text or as an HTML page.
 * Builder walks one record, of doubles or of exact fractions, from the starting matrix through the
 * elimination steps and back substitution to the unknowns, and sends titles, lines and grids to a
 * ReportWriter. The two writers only lay the pieces out and collect them in a string, so the
 * wording is the same in both formats. The solve is not repeated here: pivots, multipliers, sums
 * and the place of a stop all come from the record. An exact report also needs the floating-point
 * record, for its closing comparison.
 */
#include "workbench/engine/steps_report.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "workbench/engine/number_text.h"

namespace velna {

namespace {

std::string Num(int i) {
  return std::to_string(i);
}

// "Row 3 has" / "Rows 3 and 4 have" / "Rows 3, 4 and 6 have".
std::string RowsHave(const std::vector<int>& rows) {
  // The list must not be empty, since the text would then name no row; PivotReason checks this
  // before it calls.
  if (rows.size() == 1) return "Row " + Num(rows[0]) + " has";
  std::string out = "Rows ";
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (r > 0) out += r + 1 == rows.size() ? " and " : ", ";
    out += Num(rows[r]);
  }
  return out + " have";
}

std::string Entry(const char* name, int i, int j) {
  return std::string(name) + "(" + Num(i) + "," + Num(j) + ")";
}

// The entry (row, col) of the augmented matrix, col == n + 1 being B.
std::string AugmentedEntry(int row, int col, int n) {
  // With n = 3, (2, 3) gives A(2,3) and (2, 4) gives B(2).
  return col == n + 1 ? "B(" + Num(row) + ")" : Entry("A", row, col);
}

// Used where finished unknowns are listed; the formulas of back substitution write the plain X(1)
// instead.
std::string XLabel(int i) {
  return "X(" + SignedNumberText(i) + ")";
}

// This overload and the one for fractions let Builder use one call for both number types. A double
// is written in its round-trip form for each setting except Scientific.
std::string Text(double v, StepsNumbers numbers) {
  return numbers == StepsNumbers::Scientific ? ScientificText(v, "0.00E+00") : RoundTripText(v);
}
// A whole number with many trailing zeros as d*10^k, so the exact forms of
// entries like 1e+300 stay readable; still exact.
std::string WholeText(const mpz_class& z) {
  // 2500000 has five trailing zeros and stays as it is, -25000000 has six and becomes -25*10^6,
  // and 1000000 becomes 10^6 without a factor.
  std::string d = z.get_str();
  // The bound in the loop below leaves at least one character, so "0" is not stripped to nothing.
  std::size_t zeros = 0;
  while (zeros + 1 < d.size() && d[d.size() - 1 - zeros] == '0') ++zeros;
  if (zeros < 6) return d;
  d.resize(d.size() - zeros);
  const std::string power = "10^" + std::to_string(zeros);
  if (d == "1") return power;
  if (d == "-1") return "-" + power;
  return d + "*" + power;
}
// A whole number is written without a denominator. The second parameter is unused and is there to
// match the overload for doubles.
std::string Text(const mpq_class& q, StepsNumbers) {
  std::string out = WholeText(q.get_num());
  if (q.get_den() == 1) return out;
  const std::string den = WholeText(q.get_den());
  // A denominator with a product needs parentheses: 3/2*10^6 would read as 1.5 million, while
  // 3/(2*10^6) is the value meant. A bare power such as 10^6 needs none.
  return out + "/" + (den.find('*') != std::string::npos ? "(" + den + ")" : den);
}
double Magnitude(double v) {
  return std::fabs(v);
}
// The declared return type turns the result of GMP's abs, an expression that refers to q, into a
// value of its own.
mpq_class Magnitude(const mpq_class& q) {
  return abs(q);
}

// Number is double or mpq_class. The code is shared, and the wording that differs is chosen at run
// time through IsExact(). The object keeps references to the records and the writer, so they must
// outlive the call of Write().
template <class Number>
class Builder {
 public:
  Builder(const StepsOf<Number>& s, const FloatSteps& floating, const ExactSteps* exact,
          StepsNumbers numbers, ReportWriter& w)
      : s_(s), f_(floating), exact_(exact), numbers_(numbers), w_(w), n_(s.n) {}

  // The sections come in the order of the solve, and each is left out when the record has nothing
  // for it.
  void Write() {
    Preamble();
    if (s_.keepsGrids()) {
      w_.Heading("[A | B] at the start");
      Grid(s_.start, nullptr);
    }
    if (n_ == 1) w_.Line("With one unknown there is no elimination step.");
    for (const PivotStep<Number>& st : s_.steps) Step(st);
    // With one unknown there are no steps, and after a stop the matrix may not be triangular, so
    // neither case gets this sentence.
    if (!s_.steps.empty() && s_.stop.kind == StopKind::None) {
      w_.Line("");
      w_.Line("The elimination is complete: A is upper triangular.");
    }
    // A stop with step 0 lies in back substitution. The section is then opened even if no row of
    // it was recorded.
    if (!s_.back.empty() || (s_.stop.kind != StopKind::None && s_.stop.step == 0)) Back();
    Unknowns();
    if (exact_) Comparison();
  }

 private:
  bool IsExact() const { return numbers_ == StepsNumbers::Exact; }
  std::string T(const Number& v) const { return Text(v, numbers_); }
  // An operand inside arithmetic: negatives and fractions in parentheses.
  std::string O(const Number& v) const {
    // For example -2 becomes (-2) and 3/4 becomes (3/4), so that a line reads 5 - (-2) or 1 /
    // (3/4). The * catches forms like 25*10^6; a plain 10^6 stays bare.
    const std::string t = T(v);
    return t[0] == '-' || t.find_first_of("/*") != std::string::npos ? "(" + t + ")" : t;
  }

  void Preamble() {
    const std::string count =
        n_ == 1 ? "1 equation in 1 unknown" : Num(n_) + " equations in " + Num(n_) + " unknowns";
    w_.Title("Steps of the solve: " + count);
    switch (numbers_) {
      case StepsNumbers::Scientific:
        w_.Line("Numbers: scientific, as the workbench shows them (0.00E+00).");
        break;
      case StepsNumbers::FullPrecision:
        w_.Line(
            "Numbers: full precision, the shortest decimal that reads back as the same double.");
        break;
      case StepsNumbers::Exact:
        w_.Line(
            "Numbers: exact fractions. Each entry is taken as the decimal that full precision "
            "shows for it, and every step is carried out without rounding; 10^k is ten to the "
            "power k.");
        break;
    }
    // The two pivot rules are worded apart because the exact solve follows the floating-point
    // solver's rows where it can, while the floating-point solve picks by magnitude alone.
    if (IsExact()) {
      w_.Line(
          "Pivot rows: those the floating-point solver chose. Where that row holds an exact 0, "
          "or the floating-point solve stopped earlier, the row with the largest exact "
          "magnitude from the diagonal down, the uppermost of equal ones.");
    } else {
      w_.Line(
          "Pivot rule: in column k the row with the largest absolute value from row k down; "
          "of equal values the uppermost row is kept, so the diagonal row wins a tie.");
    }
    if (s_.keepsGrids()) {
      w_.Line("* marks an entry that the step changed.");
      // This note is for the floating-point grids only, whose solver leaves the old numerators
      // below the diagonal.
      if (!IsExact())
        w_.Line(
            "Entries below the diagonal of a finished column are shown as 0: the solver never "
            "reads them again.");
    } else {
      w_.Line("With more than " + Num(kStepsGridLimit) +
              " unknowns the matrices are not shown: only the pivots, the exchanges and the "
              "multipliers.");
    }
  }

  // m holds n rows of n + 1 numbers, with B as the last of each row; changed has the same layout,
  // or is null when no entry is to be marked.
  void Grid(const std::vector<Number>& m, const std::vector<std::uint8_t>* changed) {
    ReportGrid g;
    for (int j = 1; j <= n_; ++j) g.header.push_back(Num(j));
    g.header.push_back("B");
    for (int i = 0; i < n_; ++i) {
      auto& row = g.rows.emplace_back();
      for (int j = 0; j <= n_; ++j) {
        // With n = 3 the B of row 2 is at i = 1, j = 3, which gives 1 * 4 + 3 = 7.
        const std::size_t e = static_cast<std::size_t>(i) * (n_ + 1) + j;
        row.push_back({T(m[e]), changed && (*changed)[e] != 0});
      }
    }
    w_.Grid(g);
  }

  // Says why the pivot row was taken. The order of the tests matters: a zero column has no pivot
  // to name, and only the exact report can reach the branches where its row differs from the
  // floating-point one.
  void PivotReason(const PivotStep<Number>& st) {
    const int k = st.k, p = st.pivotRow;
    const std::string col = Num(k);
    if (st.columnZero) {
      w_.Line(IsExact() ? "Pivot: none. Column " + col + " is exactly 0 from row " + col +
                              " down: the matrix is singular."
                        : "Pivot: none. Column " + col + " is 0 from row " + col +
                              " down, so row " + col + " stays.");
      return;
    }
    const std::string value = " = " + T(Magnitude(st.pivot));
    const std::string which = p == k ? "row " + col + " stays: |" + Entry("A", k, k) + "|" + value
                                     : "row " + Num(p) + ": |" + Entry("A", p, k) + "|" + value;
    // True for the whole floating-point report, and in the exact one when both solves took the
    // same row.
    if (!IsExact() || st.floatRow == p) {
      std::string line = "Pivot: " + which + " is the largest from row " + col + " down";
      // The shared row need not be the exact maximum, because rounding can change which entry is
      // largest. The exact rule's row is then named; when there are ties, the line about ties
      // below explains the choice instead.
      if (IsExact() && st.ruleRow != p && st.tiedRows.empty())
        line += "; in exact values row " + Num(st.ruleRow) +
                " is larger, but the floating-point"
                " solver's row is kept";
      // The exact report reaches this line only when floatRow equals p, so it can claim agreement
      // with the floating-point solve.
      w_.Line(line + (IsExact() ? ", as in the floating-point solve." : "."));
    } else if (st.floatRow != 0) {
      // A floatRow of 0 means that the floating-point solve never came to this column, so this
      // branch needs a real row number to name.
      w_.Line("Pivot: " + which + ". The floating-point solver took row " + Num(st.floatRow) +
              ", which is exactly 0 here; row " + Num(p) + " has the largest exact magnitude.");
    } else {
      w_.Line("Pivot: " + which + " is the largest from row " + col +
              " down (the floating-point solve had stopped before this column).");
    }
    if (!st.tiedRows.empty())
      w_.Line(RowsHave(st.tiedRows) + " the same magnitude; " +
                  (IsExact() && st.floatRow == p && p != st.ruleRow
                       ? "the floating-point solver's row is kept."
                       : "the uppermost row is kept."),
              1);
    // candidates[0] belongs to row k, and the values are in the order before the exchange, so
    // index i - k matches the row names printed here.
    if (!st.candidates.empty()) {
      std::string line = "Compared:";
      for (int i = k; i <= n_; ++i)
        line += (i == k ? " |" : ", |") + Entry("A", i, k) +
                "| = " + T(Magnitude(st.candidates[i - k]));
      w_.Line(line, 1);
    }
  }

  // Tells one elimination step in the order it happens: choice of pivot, exchange, multipliers, a
  // stop if there is one, and the matrix afterwards.
  void Step(const PivotStep<Number>& st) {
    const int k = st.k, p = st.pivotRow;
    w_.Heading("Step " + Num(k) + ": column " + Num(k));
    PivotReason(st);
    const bool stopped = s_.stop.kind != StopKind::None && s_.stop.step == k;
    // An exact zero column ends the exact solve, so there is no exchange or multiplier to tell.
    // The floating-point report goes on, because its stop is described as a failed division
    // further down.
    if (st.columnZero && IsExact()) return;
    w_.Line(p != k ? "Exchange: rows " + Num(k) + " and " + Num(p) + " change places."
                   : "Exchange: none.");
    // The column after the exchange, as the multipliers see it.
    std::vector<Number> column = st.candidates;
    // Repeats the exchange on a copy of the column. With k = 2 and p = 4, entries 0 and 2 change
    // places, and column[0] is then the pivot that Multipliers divides by.
    if (!column.empty() && p != k) std::swap(column[0], column[p - k]);
    Multipliers(st, column);
    // Comes after the multipliers, so the reader sees those that were still computed before the
    // reason for the stop.
    if (stopped) StopInElimination(st);
    if (!st.after.empty()) {
      w_.Line("");
      w_.Line(stopped ? "[A | B] where the solver stopped:" : "[A | B] after step " + Num(k) + ":");
      Grid(st.after, &st.changed);
    }
  }

  // Writes each division in full when the column was recorded, and otherwise only the results,
  // four to a line. The list can be shorter than n - k after a stop, so the rows are counted from
  // its size and not from n.
  void Multipliers(const PivotStep<Number>& st, const std::vector<Number>& column) {
    const int k = st.k;
    if (st.multipliers.empty()) return;
    const std::string pivotName = Entry("A", k, k);
    const std::string m = st.multipliers.size() == 1 ? "Multiplier" : "Multipliers";
    if (!column.empty()) {
      w_.Line(m + " m(i) = A(i," + Num(k) + ") / " + pivotName + ":");
      for (std::size_t r = 0; r < st.multipliers.size(); ++r) {
        // The first multiplier belongs to row k + 1, as row k is the pivot row itself.
        const int i = k + 1 + static_cast<int>(r);
        w_.Line("m(" + Num(i) + ") = " + O(column[i - k]) + " / " + O(column[0]) + " = " +
                    T(st.multipliers[r]),
                1);
      }
    } else {
      const int last = k + static_cast<int>(st.multipliers.size());
      w_.Line(m + " m(i) = A(i," + Num(k) + ") / " + pivotName + ", rows " + Num(k + 1) + " to " +
              Num(last) + ":");
      std::string line;
      for (std::size_t r = 0; r < st.multipliers.size(); ++r) {
        std::string item = "m(" + Num(k + 1 + static_cast<int>(r)) + ") = " + T(st.multipliers[r]);
        // Items that end a line get no padding. The others are filled to 20 characters with at
        // least two blanks between them: a 10-character item grows to 20, a 19-character one to
        // 21. Exact values get just the two blanks.
        if (r % 4 != 3 && r + 1 != st.multipliers.size())
          item.resize(std::max<std::size_t>(item.size() + 2, IsExact() ? 0 : 20), ' ');
        line += item;
        if (r % 4 == 3 || r + 1 == st.multipliers.size()) {
          w_.Line(line, 1);
          line.clear();
        }
      }
    }
    // Left out for the step in which the solver stopped, since not every row was reduced there.
    if (s_.stop.kind == StopKind::None || s_.stop.step != k)
      w_.Line("Each row i below becomes row i - m(i) x row " + Num(k) +
              (k + 1 == n_ ? " (column " + Num(n_) : " (columns " + Num(k + 1) + " to " + Num(n_)) +
              " and B).");
  }

  // Names the operation that failed, using the row and column kept in the stop. Column n + 1
  // stands for B, which AugmentedEntry takes care of.
  void StopInElimination(const PivotStep<Number>& st) {
    const int k = st.k, i = s_.stop.row, j = s_.stop.col;
    const std::string m =
        "m(" + Num(i) + ") = A(" + Num(i) + "," + Num(k) + ") / " + Entry("A", k, k);
    const std::string upper = AugmentedEntry(k, j, n_), target = AugmentedEntry(i, j, n_);
    std::string why;
    switch (s_.stop.kind) {
      case StopKind::ZeroDivisor:
        // The pivot has the largest magnitude in its column, so when it is 0 the entry below it is
        // 0 as well.
        why = m + " is 0 / 0.";
        break;
      case StopKind::QuotientOverflow:
        why = m + " is beyond the largest double.";
        break;
      case StopKind::ProductOverflow:
        why = "m(" + Num(i) + ") x " + upper + " is beyond the largest double.";
        break;
      case StopKind::DifferenceOverflow:
        why = target + " - m(" + Num(i) + ") x " + upper + " is beyond the largest double.";
        break;
      default:
        return;
    }
    w_.Line("The solver stops here: " + why);
  }

  // The rows come in the order they were solved, from n upwards, so each X(j) that a row uses has
  // already been computed.
  void Back() {
    w_.Heading("Back substitution");
    for (const BackStep<Number>& bs : s_.back) {
      const int r = bs.row;
      const std::string xr = "X(" + Num(r) + ")";
      const std::string arr = Entry("A", r, r), br = "B(" + Num(r) + ")";
      // The last row has no sum s, only a single division.
      if (r == n_) {
        std::string line = xr + " = " + br + " / " + arr + " = " + O(bs.b) + " / " + O(bs.divisor);
        if (bs.complete) line += " = " + T(bs.x);
        w_.Line(line);
      } else {
        std::string names, values;
        for (int j = r + 1; j <= n_; ++j) {
          names +=
              (j == r + 1 ? "" : " + ") + std::string("X(") + Num(j) + ") x " + Entry("A", r, j);
          // finalA has n numbers per row and no column for B, unlike the grids with n + 1. For n =
          // 3, A(1,3) is at index 2.
          values += (j == r + 1 ? "" : " + ") + O(s_.x[j - 1]) + " x " +
                    O(s_.finalA[(r - 1) * n_ + (j - 1)]);
        }
        if (s_.keepsGrids()) {
          w_.Line(xr + " = (" + br + " - s) / " + arr + ", with s = " + names);
          // An incomplete row shows only its formula, because the sum, the difference or the
          // quotient may be missing from the record; StopInBack then gives the reason.
          if (bs.complete) {
            w_.Line("s = " + values + " = " + T(bs.sum), 1);
            w_.Line(xr + " = (" + O(bs.b) + " - " + O(bs.sum) + ") / " + O(bs.divisor) + " = " +
                        O(bs.difference) + " / " + O(bs.divisor) + " = " + T(bs.x),
                    1);
          }
        } else if (bs.complete) {
          // Larger systems show only the first and last term of s. In row n - 1 these are the same
          // term, so the second part is dropped.
          w_.Line(
              xr + " = (" + br + " - s) / " + arr + " = (" + O(bs.b) + " - " + O(bs.sum) + ") / " +
              O(bs.divisor) + " = " + T(bs.x) + ", where s = X(" + Num(r + 1) + ") x " +
              Entry("A", r, r + 1) +
              (r + 1 < n_ ? " + ... + X(" + Num(n_) + ") x " + Entry("A", r, n_) : std::string()));
        } else {
          w_.Line(
              xr + " = (" + br + " - s) / " + arr + ", where s = X(" + Num(r + 1) + ") x " +
              Entry("A", r, r + 1) +
              (r + 1 < n_ ? " + ... + X(" + Num(n_) + ") x " + Entry("A", r, n_) : std::string()));
        }
      }
      if (!bs.complete) StopInBack(bs);
    }
  }

  void StopInBack(const BackStep<Number>& bs) {
    const int r = bs.row, j = s_.stop.col;
    std::string why;
    switch (s_.stop.kind) {
      case StopKind::ZeroDivisor:
        why = Entry("A", r, r) + " is 0, and the division by it fails.";
        break;
      case StopKind::QuotientOverflow:
        why = "the quotient for X(" + Num(r) + ") is beyond the largest double.";
        break;
      case StopKind::ProductOverflow:
        why = "X(" + Num(j) + ") x " + Entry("A", r, j) + " is beyond the largest double.";
        break;
      case StopKind::DifferenceOverflow:
        // Two failures share this kind and the column tells them apart: a column above 0 is the
        // term at which the sum overflowed, otherwise the subtraction from B(r) failed.
        why = j > 0 ? "the sum s is beyond the largest double."
                    : "B(" + Num(r) + ") - s is beyond the largest double.";
        break;
      case StopKind::Singular:
        // Returns at once, because the closing sentence below speaks of a solver that stopped, and
        // this case is about the exact matrix.
        w_.Line(Entry("A", r, r) + " is exactly 0 after the elimination: the matrix is singular.");
        return;
      default:
        return;
    }
    w_.Line("The solver stops here: " + why);
  }

  // Splits the result text at \r\n so that each unknown gets its own line. In "X( 1) =  2\r\nX( 2)
  // =  1\r\n" the first break is at 10 and the next line starts at 12; the final \r\n adds no
  // empty line.
  void ResultLines(const std::string& text, int indent) {
    std::size_t pos = 0;
    while (pos < text.size()) {
      std::size_t end = text.find("\r\n", pos);
      if (end == std::string::npos) end = text.size();
      w_.Line(text.substr(pos, end - pos), indent);
      pos = end + 2;
    }
  }

  void Unknowns() {
    w_.Heading("X");
    if (s_.ok) {
      for (int i = 1; i <= n_; ++i) {
        std::string line = XLabel(i) + " = " + T(s_.x[i - 1]);
        // A double has no get_den(), so this must be decided at compile time. Whole numbers get no
        // decimal, since it would only repeat them.
        if constexpr (std::is_same_v<Number, mpq_class>) {
          if (s_.x[i - 1].get_den() != 1) line += ", about " + DecimalDigits(s_.x[i - 1]);
        }
        w_.Line(line);
      }
    } else if (IsExact()) {
      w_.Line("The exact matrix is singular: the system has no unique solution.");
    } else {
      w_.Line("The solver stopped, so only these unknowns were computed:");
      bool any = false;
      // Runs from the last unknown up, the order in which back substitution found them, and skips
      // those it did not reach.
      for (int i = n_; i >= 1; --i) {
        if (!s_.known[i - 1]) continue;
        w_.Line(XLabel(i) + " = " + T(s_.x[i - 1]), 1);
        any = true;
      }
      if (!any) w_.Line("none (matX holds 0 for every unknown).", 1);
    }
    // The lines about the X box belong to the floating-point solve; the exact report brings its
    // result text in Comparison.
    if (IsExact()) return;
    w_.Line("");
    if (f_.ok) {
      w_.Line("The X box shows:");
      ResultLines(f_.resultText, 1);
    } else {
      w_.Line("Result: " + f_.resultText + " (the X box keeps what it showed before).");
    }
  }

  // Needs exact_ to be set, which Write() checks. There are three outcomes: both solves gave an X,
  // only the floating-point one did, or the floating-point one stopped.
  void Comparison() {
    w_.Heading("Floating point against exact");
    const ExactSteps& e = *exact_;
    if (f_.ok && e.ok) {
      w_.Line("The floating-point solver's X against the exact one:");
      for (int i = 1; i <= n_; ++i) {
        const double fx = f_.x[i - 1];
        const UnknownComparison c = CompareUnknown(fx, e.x[i - 1]);
        std::string line = XLabel(i) + ": " + RoundTripText(fx);
        // The tests go from the strongest statement to the weakest: equal, nearest double, fewer
        // than 10 digits in agreement, and last the small differences with their distance.
        if (c.equal) {
          line += " is exactly the fraction.";
        } else if (c.nearest) {
          line += " is the double nearest to the fraction.";
        } else if (c.digits < 10) {
          line += " differs: " +
                  (c.digits == 0 ? std::string("no significant digit agrees")
                                 : "only " + Num(c.digits) + " significant digit" +
                                       (c.digits == 1 ? " agrees" : "s agree")) +
                  " with the exact value, about " + DecimalDigits(e.x[i - 1]) + ".";
        } else {
          line += " differs in its last digits: " +
                  (c.digits == 0 ? std::string("no significant digit agrees")
                                 : Num(c.digits) + " significant digit" +
                                       (c.digits == 1 ? " agrees" : "s agree")) +
                  "; the nearest double is " + RoundTripText(c.nearestDouble);
          // A negative count means that there is no distance to state, and the sentence simply
          // ends.
          line += c.ulps >= 0 ? ", " + std::to_string(c.ulps) + " unit" + (c.ulps == 1 ? "" : "s") +
                                    " in the last place away."
                              : ".";
        }
        w_.Line(line, 1);
      }
      return;
    }
    if (f_.ok) {
      // A singular exact matrix shows up either at an elimination step, whose column is taken, or
      // only at A(n,n), which leaves step 0 and gives column n.
      const int k = e.stop.step > 0 ? e.stop.step : n_;
      w_.Line(
          "The exact matrix is singular, but the floating-point solver did not notice: "
          "rounding left it a pivot of " +
          RoundTripText(f_.finalA[(k - 1) * n_ + (k - 1)]) + " in column " + Num(k) +
          ", and its answer solves no exact system:");
      ResultLines(f_.resultText, 1);
      return;
    }
    // As in Write(), step 0 means back substitution, where the row of the stop is the unknown that
    // could not be computed.
    const std::string where = f_.stop.step > 0
                                  ? "at step " + Num(f_.stop.step)
                                  : "in back substitution at X(" + Num(f_.stop.row) + ")";
    const std::string cause = f_.stop.kind == StopKind::ZeroDivisor
                                  ? "a division by 0"
                                  : "a value beyond the largest double";
    if (e.ok) {
      w_.Line("The floating-point solver stopped " + where + " (" + cause + "; " + f_.resultText +
              "), but the exact matrix is not singular: the exact X above is "
              "the solution.");
    } else {
      w_.Line("The floating-point solver stops too, " + where + " (" + f_.resultText + ").");
    }
  }

  // The record that is narrated. In a floating-point report f_ refers to the same one, while in an
  // exact report it is the other solve, needed for the comparison.
  const StepsOf<Number>& s_;
  const FloatSteps& f_;
  // Null in a floating-point report, which then ends without the comparison.
  const ExactSteps* exact_;
  StepsNumbers numbers_;
  ReportWriter& w_;
  int n_;
};

// Builds the text report in out, with headings underlined to their own length and grids aligned by
// blanks, so it needs a fixed-width font.
class PlainWriter final : public ReportWriter {
 public:
  static constexpr std::size_t kWidth = 100;
  void Title(const std::string& text) override {
    out += text + "\n" + std::string(text.size(), '=') + "\n";
  }
  void Heading(const std::string& text) override {
    out += "\n" + text + "\n" + std::string(text.size(), '-') + "\n";
  }
  // Long lines wrap at blanks, continued two columns further in.
  void Line(const std::string& text, int indent) override {
    std::string margin(static_cast<std::size_t>(2 * indent), ' ');
    std::size_t pos = 0;
    // The margin counts towards the width: with indent 1 the first line holds 98 characters of
    // text and the following ones 96, as their margin is 4. pos does not pass the end of the text,
    // so the unsigned subtraction cannot wrap.
    while (text.size() - pos > kWidth - margin.size()) {
      // The search begins one place past the last column, so a word that ends exactly at the width
      // still fits.
      std::size_t cut = text.rfind(' ', pos + kWidth - margin.size());
      // No blank lies within the width, so the long word is kept whole and the line runs on to the
      // next blank. If there is none, the rest goes out as one line.
      if (cut == std::string::npos || cut <= pos)
        cut = text.find(' ', pos + kWidth - margin.size());
      if (cut == std::string::npos) break;
      out.append(margin).append(text, pos, cut - pos).push_back('\n');
      pos = cut + 1;
      if (margin.size() == static_cast<std::size_t>(2 * indent)) margin += "  ";
    }
    // Skipped for an empty text and when the cut fell on a final blank, so no line consists of
    // margin alone.
    if (pos < text.size()) out.append(margin).append(text, pos, std::string::npos);
    out += "\n";
  }
  // Measures first and writes second, as each column is as wide as its longest cell or header.
  // Every row must have as many cells as the header.
  void Grid(const ReportGrid& g) override {
    const std::size_t columns = g.header.size();
    std::vector<std::size_t> width(columns);
    for (std::size_t c = 0; c < columns; ++c) {
      width[c] = g.header[c].size();
      for (const auto& row : g.rows) width[c] = std::max(width[c], row[c].text.size());
    }
    const std::size_t label = std::to_string(g.rows.size()).size();
    const auto line = [&](const std::string& first, const auto& cell) {
      std::string s(2 + label - first.size(), ' ');
      s.append(first).append(" |");
      for (std::size_t c = 0; c < columns; ++c) {
        const auto [text, changed] = cell(c);
        // B, the last column, gets a second bar in front, which shows where the right side begins.
        if (c + 1 == columns) s.append(" |");
        // The text is set to the right, and the place after it holds the star or a blank, so
        // marked and plain numbers stay aligned.
        s.append(1 + width[c] - text.size(), ' ').append(text).push_back(changed ? '*' : ' ');
      }
      while (!s.empty() && s.back() == ' ') s.pop_back();
      out += s + "\n";
    };
    // The header goes through the same function with an empty row label and no marks, which keeps
    // it in line with the rows.
    line("", [&](std::size_t c) { return std::pair<std::string, bool>(g.header[c], false); });
    for (std::size_t i = 0; i < g.rows.size(); ++i)
      line(std::to_string(i + 1), [&](std::size_t c) {
        return std::pair<std::string, bool>(g.rows[i][c].text, g.rows[i][c].changed);
      });
  }

  std::string out;
};

// Works character by character, so the & of an inserted entity is not escaped again. Quotes stay
// as they are: the result is placed between tags, and the attributes written here are fixed words.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Collects only the inside of the page; StepsHtml puts the head and the style around it. The class
// names written here must match the selectors in kStyle.
class HtmlWriter final : public ReportWriter {
 public:
  void Title(const std::string& text) override { body += "<h1>" + Escape(text) + "</h1>\n"; }
  void Heading(const std::string& text) override { body += "<h2>" + Escape(text) + "</h2>\n"; }
  void Line(const std::string& text, int indent) override {
    // Blank lines separate paragraphs in the plain text; here the margins of the style do that.
    if (text.empty()) return;
    body += "<p" + std::string(indent > 0 ? " class=\"in\"" : "") + ">" + Escape(text) + "</p>\n";
  }
  void Grid(const ReportGrid& g) override {
    body += "<table class=\"grid\">\n<tr><th></th>";
    for (std::size_t c = 0; c < g.header.size(); ++c)
      body += std::string(c + 1 == g.header.size() ? "<th class=\"b\">" : "<th>") +
              Escape(g.header[c]) + "</th>";
    body += "</tr>\n";
    for (std::size_t i = 0; i < g.rows.size(); ++i) {
      body += "<tr><th>" + std::to_string(i + 1) + "</th>";
      for (std::size_t c = 0; c < g.rows[i].size(); ++c) {
        const auto& cell = g.rows[i][c];
        // The two classes combine: a changed cell in the B column becomes "b changed", others get
        // one class or none.
        std::string cls = c + 1 == g.rows[i].size() ? "b" : "";
        if (cell.changed) cls += cls.empty() ? "changed" : " changed";
        body += (cls.empty() ? std::string("<td>") : "<td class=\"" + cls + "\">") +
                Escape(cell.text) + (cell.changed ? "*" : "") + "</td>";
      }
      body += "</tr>\n";
    }
    body += "</table>\n";
  }

  std::string body;
};

// Changed cells are bold and carry a star besides the colour, so they can still be told apart
// without it. The print rules keep a heading with what follows it and a table on one page where
// possible.
constexpr const char* kStyle =
    "body { font-family: 'DejaVu Sans', 'Liberation Sans', Arial, sans-serif; margin: 2em; "
    "color: #000; background: #fff; }\n"
    "h1 { font-size: 1.4em; } h2 { font-size: 1.1em; margin-top: 1.4em; "
    "border-bottom: 1px solid #999; }\n"
    "p { margin: 0.2em 0; } p.in { margin-left: 2em; }\n"
    "table.grid { border-collapse: collapse; margin: 0.4em 0 0.8em 2em; "
    "font-family: 'DejaVu Sans Mono', 'Liberation Mono', monospace; }\n"
    "table.grid th { font-weight: normal; color: #555; padding: 0.1em 0.6em; }\n"
    "table.grid td { text-align: right; padding: 0.1em 0.6em; border: 1px solid #ccc; }\n"
    "table.grid .b { border-left: 3px double #000; }\n"
    "table.grid td.changed { background: #ffe9a8; font-weight: bold; }\n"
    "@media print { body { margin: 0; } h2 { break-after: avoid; } "
    "table.grid { break-inside: avoid; } }\n";

}  // namespace

// Chooses the record to narrate. Only the exact report receives the exact record as its comparison
// partner.
void WriteStepsReport(const FloatSteps& floating, StepsNumbers numbers, const ExactSteps* exact,
                      ReportWriter& writer) {
  if (numbers == StepsNumbers::Exact && exact) {
    Builder<mpq_class>(*exact, floating, exact, numbers, writer).Write();
  } else {
    // Without an exact record the report falls back to full precision, so that the preamble does
    // not promise fractions that are not there.
    if (numbers == StepsNumbers::Exact) numbers = StepsNumbers::FullPrecision;
    Builder<double>(floating, floating, nullptr, numbers, writer).Write();
  }
}

std::string StepsPlainText(const FloatSteps& floating, StepsNumbers numbers,
                           const ExactSteps* exact) {
  PlainWriter w;
  WriteStepsReport(floating, numbers, exact, w);
  return w.out;
}

std::string StepsHtml(const FloatSteps& floating, StepsNumbers numbers, const ExactSteps* exact) {
  HtmlWriter w;
  WriteStepsReport(floating, numbers, exact, w);
  // The style is inside the page, so the report is a single file that needs nothing else to
  // display.
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<title>Steps</title>\n<style>\n" +
         std::string(kStyle) + "</style>\n</head>\n<body>\n" + w.body + "</body>\n</html>\n";
}

}  // namespace velna
