/*
 * Solves a linear system by Gaussian elimination and back substitution on GMP fractions, following
 * the row choices of an earlier floating-point run. ComputeExactSteps takes that run's steps,
 * turns each double into a fraction by way of its text, works in local copies of A and B and
 * records each stage in the returned ExactSteps. CompareUnknown then measures a double against a
 * fraction, and DecimalDigits writes a fraction as decimal text. Calls share no state except an
 * optional StepsProgress, which carries the work count out and the cancel request in.
 */
#include "workbench/engine/exact_steps.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "workbench/engine/number_text.h"

namespace velna {

namespace {

mpz_class PowerOfTen(unsigned long e) {
  mpz_class p;
  mpz_ui_pow_ui(p.get_mpz_t(), 10, e);
  return p;
}

// q * 10^e exactly.
mpq_class ScaleByTen(const mpq_class& q, long e) {
  mpq_class out = q;
  if (e > 0) out *= mpq_class(PowerOfTen(static_cast<unsigned long>(e)));
  if (e < 0) out /= mpq_class(PowerOfTen(static_cast<unsigned long>(-e)));
  return out;
}

// For finite doubles of one sign, neighbouring values have neighbouring bit patterns;
// CompareUnknown relies on this to count ulps by subtraction.
std::uint64_t Bits(double v) {
  std::uint64_t u;
  std::memcpy(&u, &v, sizeof u);
  return u;
}

}  // namespace

// Collects the digits as one integer and keeps the power of ten apart, so nothing is rounded:
// "-12.5" gives 125 and exponent -1, hence 125/10 = 25/2, negated at the end.
mpq_class DecimalFraction(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::string digits;
  long exponent = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits += c;
      if (point) --exponent;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  // Also keeps an empty string from mpz_class, whose constructor throws on it.
  if (digits.empty()) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool expNegative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) expNegative = text[i++] == '-';
    long e = 0;
    // The bound keeps e at 999999 or less and so limits the power of ten built below. Digits left
    // over fail the end-of-text test: "1e1234567" stops at 123456 and yields 0.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && e < 100000; ++i)
      e = e * 10 + (text[i] - '0');
    exponent += expNegative ? -e : e;
  }
  if (i != text.size()) return 0;
  mpq_class q(mpz_class(digits, 10));
  q = ScaleByTen(q, exponent);
  q.canonicalize();
  return negative ? mpq_class(-q) : q;
}

mpq_class ExactEntry(double value) {
  return DecimalFraction(RoundTripText(value));
}

// Finds the decimal exponent e, scales so that `significant` digits stand before the point, rounds
// to an integer and puts the point back. For 2/3 to 3 digits, e is -1, 666.67 rounds to 667 and
// the text is "0.667".
std::string DecimalDigits(const mpq_class& q, int significant) {
  if (q == 0) return "0";
  const mpq_class aq = abs(q);
  // 10^e <= aq < 10^(e+1), starting from the digit counts of the two parts.
  long e = static_cast<long>(mpz_sizeinbase(aq.get_num_mpz_t(), 10)) -
           static_cast<long>(mpz_sizeinbase(aq.get_den_mpz_t(), 10));
  while (ScaleByTen(mpq_class(1), e + 1) <= aq) ++e;
  while (ScaleByTen(mpq_class(1), e) > aq) --e;
  // Adding 1/2 and taking the floor rounds to nearest. The sign was dropped before, so halves go
  // away from zero for negative values too.
  const mpq_class scaled = ScaleByTen(aq, significant - 1 - e) + mpq_class(1, 2);
  mpz_class rounded;
  mpz_fdiv_q(rounded.get_mpz_t(), scaled.get_num_mpz_t(), scaled.get_den_mpz_t());
  // Rounding can carry into an extra digit: 999999/1000000 to 3 digits scales to 999.999 and
  // rounds to 1000, which becomes 100 with e raised from -1 to 0.
  if (rounded == PowerOfTen(static_cast<unsigned long>(significant))) {
    rounded /= 10;
    ++e;
  }
  std::string d = rounded.get_str();
  std::string out = q < 0 ? "-" : "";
  const auto trimmed = [](std::string s) {
    if (s.find('.') == std::string::npos) return s;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
  };
  // The upper bound on e also keeps the substr positions within d, which holds exactly
  // `significant` digits. 12345 to 2 digits has e = 4 and takes the exponent form, "1.2e+4".
  if (e >= -5 && e < significant) {
    if (e >= 0) {
      std::string s = d.substr(0, static_cast<std::size_t>(e) + 1) + "." +
                      d.substr(static_cast<std::size_t>(e) + 1);
      out += trimmed(s);
    } else {
      out += trimmed("0." + std::string(static_cast<std::size_t>(-e - 1), '0') + d);
    }
    return out;
  }
  out += trimmed(d.substr(0, 1) + "." + d.substr(1));
  out += e < 0 ? "e-" : "e+";
  out += std::to_string(e < 0 ? -e : e);
  return out;
}

UnknownComparison CompareUnknown(double floating, const mpq_class& exact) {
  UnknownComparison c;
  // An infinity or NaN has no fraction to compare, so the defaults stand.
  if (!std::isfinite(floating)) return c;
  const mpq_class f(floating);
  c.equal = f == exact;

  // get_d truncates towards zero; the nearest double is that one or the next
  // one away from zero.
  double low = exact.get_d();
  double nearest = low;
  if (std::isfinite(low) && mpq_class(low) != exact) {
    // The exact value lies between low and its neighbour away from zero, so these two are the only
    // candidates.
    const double away = std::nextafter(low, exact < 0 ? -std::numeric_limits<double>::infinity()
                                                      : std::numeric_limits<double>::infinity());
    if (std::isfinite(away)) {
      const mpq_class dLow = abs(mpq_class(low) - exact), dAway = abs(mpq_class(away) - exact);
      // A value exactly halfway goes to the candidate whose last bit is 0, the IEEE 754
      // ties-to-even rule.
      if (dAway < dLow || (dAway == dLow && (Bits(away) & 1) == 0)) nearest = away;
    }
  }
  c.nearestDouble = nearest;
  c.nearest = std::isfinite(nearest) && Bits(nearest) == Bits(floating);
  if (std::isfinite(nearest) && std::signbit(nearest) == std::signbit(floating)) {
    const std::uint64_t x = Bits(floating), y = Bits(nearest);
    c.ulps = static_cast<std::int64_t>(x > y ? x - y : y - x);
  }
  if (c.equal) {
    c.digits = 17;
  } else if (exact == 0) {
    c.digits = 0;
  } else {
    // The agreeing digits come from the relative error: 1.0 / 3 against 1/3 is off by about
    // 5.6e-17, -log10 of that is 16.3, so 16 digits. A ratio too small for a double becomes 0 and
    // counts as 17.
    const double rel = mpq_class(abs(f - exact) / abs(exact)).get_d();
    const double d = rel > 0 ? std::floor(-std::log10(rel)) : 17;
    c.digits = d < 0 ? 0 : d > 17 ? 17 : static_cast<int>(d);
  }
  return c;
}

std::optional<ExactSteps> ComputeExactSteps(const SystemCopy& system, const FloatSteps& floating,
                                            StepsProgress* progress) {
  ExactSteps out;
  const int n = system.n;
  out.n = n;
  std::vector<mpq_class> a(system.a.size()), b(system.b.size());
  for (std::size_t e = 0; e < a.size(); ++e) a[e] = ExactEntry(system.a[e]);
  for (std::size_t e = 0; e < b.size(); ++e) b[e] = ExactEntry(system.b[e]);
  const auto A = [&](int i, int j) -> mpq_class& { return a[(i - 1) * n + (j - 1)]; };
  const auto B = [&](int i) -> mpq_class& { return b[i - 1]; };
  const bool grids = out.keepsGrids();
  // One unit for each row reduced below a pivot and one for each back step: n = 3 gives 3 + 3 = 6.
  // A singular stop ends before the total is reached.
  if (progress) progress->total = static_cast<std::int64_t>(n) * (n - 1) / 2 + n;
  const auto cancelled = [&] {
    if (!progress) return false;
    progress->done.fetch_add(1, std::memory_order_relaxed);
    return progress->cancel.load(std::memory_order_relaxed);
  };
  const auto augmented = [&] {
    std::vector<mpq_class> m(static_cast<std::size_t>(n) * (n + 1));
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) m[(i - 1) * (n + 1) + (j - 1)] = A(i, j);
      m[(i - 1) * (n + 1) + n] = B(i);
    }
    return m;
  };
  out.start = augmented();
  out.x.assign(n, mpq_class(0));
  out.known.assign(n, 0);
  std::vector<mpq_class> shown = out.start;

  for (int k = 1; k <= n - 1; ++k) {
    PivotStep<mpq_class>& st = out.steps.emplace_back();
    st.k = k;
    int rule = k;
    mpq_class max = abs(A(k, k));
    for (int i = k + 1; i <= n; ++i) {
      if (abs(A(i, k)) > max) {
        max = abs(A(i, k));
        rule = i;
      }
    }
    st.ruleRow = rule;
    if (grids)
      for (int i = k; i <= n; ++i) st.candidates.push_back(A(i, k));
    // The floating-point run may have stopped early and hold fewer steps than there are columns.
    if (static_cast<std::size_t>(k) <= floating.steps.size())
      st.floatRow = floating.steps[k - 1].pivotRow;
    if (max == 0) {
      st.columnZero = true;
      st.pivotRow = k;
      out.stop = {StopKind::Singular, k, k, k};
      if (grids) {
        st.after = shown;
        st.changed.assign(shown.size(), 0);
      }
      break;
    }
    // The column maximum is non-zero here, so the rule row is a usable fallback and the division
    // by the pivot below is defined.
    const int p = st.floatRow != 0 && A(st.floatRow, k) != 0 ? st.floatRow : rule;
    st.pivotRow = p;
    st.pivot = A(p, k);
    const mpq_class magnitude = abs(A(p, k));
    // Ties are taken against the chosen pivot, which can be smaller than max, and before the swap,
    // so the row numbers are those of the candidates.
    for (int i = k; i <= n; ++i)
      if (i != p && abs(A(i, k)) == magnitude) st.tiedRows.push_back(i);
    if (p != k) {
      // Columns left of k are already zero in both rows and need no swap.
      for (int j = k; j <= n; ++j) std::swap(A(p, j), A(k, j));
      std::swap(B(p), B(k));
    }
    for (int i = k + 1; i <= n; ++i) {
      const mpq_class m = A(i, k) / A(k, k);
      // Zero multipliers are stored too, so entry i - k - 1 belongs to row i.
      st.multipliers.push_back(m);
      if (m != 0) {
        for (int j = k + 1; j <= n; ++j) A(i, j) -= m * A(k, j);
        B(i) -= m * B(k);
      }
      // Cleared only now because the multiplier was read from it; the loop above starts at column
      // k + 1.
      A(i, k) = 0;
      if (cancelled()) return std::nullopt;
    }
    if (grids) {
      std::vector<mpq_class> next = augmented();
      st.changed.resize(next.size());
      // Compared with the grid before the row swap, so cells altered by the swap count as changed
      // too.
      for (std::size_t e = 0; e < next.size(); ++e) st.changed[e] = next[e] != shown[e];
      st.after = next;
      shown = std::move(next);
    }
  }
  out.finalA = a;
  out.finalB = b;
  if (out.stop.kind != StopKind::None) return out;

  // Runs upwards because row r needs the unknowns r + 1 to n.
  for (int r = n; r >= 1; --r) {
    BackStep<mpq_class>& bs = out.back.emplace_back();
    bs.row = r;
    bs.b = B(r);
    bs.divisor = A(r, r);
    mpq_class s = 0;
    for (int j = r + 1; j <= n; ++j) {
      s += out.x[j - 1] * A(r, j);
      if (grids) bs.partial.push_back(s);
    }
    bs.sum = s;
    bs.difference = B(r) - s;
    // With n = 1 there are no elimination steps, and this is the sole check on the matrix.
    if (A(r, r) == 0) {  // only A(n, n) can be: every other pivot is non-zero
      out.stop = {StopKind::Singular, 0, r, 0};
      return out;
    }
    bs.x = bs.difference / A(r, r);
    out.x[r - 1] = bs.x;
    out.known[r - 1] = 1;
    bs.complete = true;
    if (cancelled()) return std::nullopt;
  }
  out.ok = true;
  return out;
}

}  // namespace velna
