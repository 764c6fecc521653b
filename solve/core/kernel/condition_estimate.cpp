#include "solve/core/kernel/condition_estimate.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "solve/core/base/thread_team.h"
#include "solve/core/kernel/reciprocal_division.h"
#include "solve/core/kernel/reciprocal_division_avx2.h"

namespace solve {
namespace {

// A row whose pivot-column entry was zero or NaN was skipped at that step.
bool Skipped(double e) {
  return e == 0.0 || e != e;
}

double SumOfMagnitudes(const std::vector<double>& v) {
  double s = 0.0;
  for (double x : v) s += std::fabs(x);
  return s;
}

// The first index of the largest |v_i|.
std::size_t LargestAt(const std::vector<double>& v) {
  std::size_t at = 0;
  for (std::size_t i = 1; i < v.size(); ++i)
    if (std::fabs(v[i]) > std::fabs(v[at])) at = i;
  return at;
}

double Sign(double x) {
  return x >= 0.0 ? 1.0 : -1.0;
}

// Steps per block of the solves below: member 0 does a block's own triangle,
// then every member its share of the rows or columns beyond it. The figures
// depend on neither the thread count nor the shares: every value goes
// through its operations in a fixed order, and the one sum that gathers over
// many rows is kept per chunk of kChunk rows and added up in chunk order.
constexpr std::size_t kBlock = 256;
constexpr std::size_t kChunk = 64;

// The operations of one step on one row, with the divisor's reciprocal r as
// InvertDivisors leaves it: NaN where the step skipped the row.
double Step(double y, double r, double t) {
  return r == r ? y * r - t : y;
}
double Scale(double y, double r) {
  return r == r ? y * r : y;
}
double Gather(double sum, double y, double r) {
  return r == r ? sum + y : sum;
}

// Four sums instead of one keep the adds from waiting on each other; the
// sums' order is fixed, so the figures still do not depend on the threads.
double Dot(const double* x, const double* y, std::size_t count) {
  double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
  std::size_t k = 0;
  for (; k + 4 <= count; k += 4) {
    s0 += x[k] * y[k];
    s1 += x[k + 1] * y[k + 1];
    s2 += x[k + 2] * y[k + 2];
    s3 += x[k + 3] * y[k + 3];
  }
  for (; k < count; ++k) s0 += x[k] * y[k];
  return (s0 + s1) + (s2 + s3);
}

// The solves are bound by memory and meet at a barrier per block: past about
// eight members they gain nothing, and on a busy machine every barrier waits
// for the member that was put aside longest.
constexpr int kMostMembers = 8;

int Members(std::size_t n, int threads) {
  if (n < 512) return 1;
  return std::max(1,
                  std::min({ResolveThreadCount(threads), static_cast<int>(n / 256), kMostMembers}));
}

// The share [first, last) of `count` items for one member.
std::pair<std::size_t, std::size_t> Share(std::size_t begin, std::size_t end, int member,
                                          int members) {
  const std::size_t count = end - begin;
  return {begin + count * static_cast<std::size_t>(member) / static_cast<std::size_t>(members),
          begin + count * static_cast<std::size_t>(member + 1) / static_cast<std::size_t>(members)};
}

}  // namespace

namespace {

// The first `count` entries of a row: 1 / e, or NaN where e is skipped.
void InvertRow(double* row, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) row[i] = Skipped(row[i]) ? NAN : 1.0 / row[i];
}

// The same four at a time: the division is correctly rounded in both, and
// the compiler keeps the scalar loop's division behind its branch.
SOLVE_TARGET_AVX2 void InvertRowAvx2(double* row, std::size_t count) {
  const __m256d one = _mm256_set1_pd(1.0), zero = _mm256_setzero_pd();
  const __m256d nan = _mm256_set1_pd(NAN);
  std::size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m256d e = _mm256_loadu_pd(row + i);
    const __m256d skipped =
        _mm256_or_pd(_mm256_cmp_pd(e, zero, _CMP_EQ_OQ), _mm256_cmp_pd(e, e, _CMP_UNORD_Q));
    _mm256_storeu_pd(row + i, _mm256_blendv_pd(_mm256_div_pd(one, e), nan, skipped));
  }
  InvertRow(row + i, count - i);
}

// A row's divisors [0, count) as InvertDivisors leaves them, four at a time
// where the machine has AVX2.
void InvertSegment(double* row, std::size_t count, bool avx2) {
  if (avx2) {
    InvertRowAvx2(row, count);
  } else {
    InvertRow(row, count);
  }
}

// One member's share of InvertDivisors: rows of the lower triangle by
// ticket-free shares of about equal area.
void InvertShare(double* lu, std::size_t n, int member, int members) {
  const double m = static_cast<double>(member), count = static_cast<double>(members);
  const auto edge = [&](double k) {
    return static_cast<std::size_t>(static_cast<double>(n) * std::sqrt(k / count));
  };
  const std::size_t first = edge(m), last = member + 1 == members ? n : edge(m + 1);
  const bool avx2 = HasAvx2Fma();
  for (std::size_t j = first; j < last; ++j) InvertSegment(lu + j * n, j, avx2);
}

}  // namespace

void InvertDivisors(double* lu, int size, int threads) {
  const std::size_t n = static_cast<std::size_t>(size);
  ThreadTeam team(Members(n, threads));
  team.Run([&](int member) { InvertShare(lu, n, member, team.size()); });
}

bool HasZeroPivot(const Factors& f) {
  const std::size_t n = static_cast<std::size_t>(f.n);
  for (std::size_t i = 0; i < n; ++i)
    if (Skipped(f.lu[i * n + i])) return true;
  return false;
}

namespace {

// The exchanges, all first: P v for each of `count` vectors.
void Exchange(const Factors& f, double* vectors, std::size_t count) {
  const std::size_t n = static_cast<std::size_t>(f.n);
  for (std::size_t k = 0; k < count; ++k)
    for (std::size_t i = 0; i + 1 < n; ++i)
      if (f.exchanges[i] != static_cast<std::int32_t>(i))
        std::swap(vectors[k * n + i], vectors[k * n + f.exchanges[i]]);
}

// Scratch of the solves, m x n each; sums must start at zero.
struct SolveScratch {
  std::vector<double> scaled, sums, parts;
  std::atomic<std::size_t> ticket{0};
};

// One set of the transposed solve's per-chunk sums; it keeps two.
std::size_t PartsSize(std::size_t n) {
  return (n / kChunk + 1) * kBlock;
}

// Where a solve turns the divisors into reciprocals as it meets them: lu is
// the factors' block, writable; nullptr when they are reciprocals already.
struct Inverting {
  double* lu = nullptr;
  bool avx2 = false;
};
void InvertForSteps(const Inverting& invert, std::size_t n, std::size_t i0, std::size_t i1,
                    bool ownBlock, std::size_t first, std::size_t last) {
  for (std::size_t j = first; j < last; ++j)
    InvertSegment(invert.lu + j * n + i0, (ownBlock ? j : i1) - i0, invert.avx2);
}

// The elimination is U = M A with M = L(n-2) P(n-2) ... L(0) P(0): P(i) the
// exchange of step i, L(i) the step itself, which replaces every row j > i
// whose divisor e is usable by row j / e - row i / d(i). Exchanges move whole
// rows, so the divisors left of the diagonal sit where their rows ended, and
// M = L'(n-2) ... L'(0) P with all exchanges first, as LAPACK's getrs has it.
// Rows [first, last) of v <- M v take the steps [i0, i1), for every vector.
//
// A solve that meets the divisors as the elimination left them (`invert`)
// turns each row's steps into InvertDivisors' reciprocals just before it
// takes them, and with `ownBlock` also the row's steps after i1 that lie
// left of its diagonal: the rows of the next block, whose own triangle
// member 0 takes next. Every divisor is met exactly once in a solve with A,
// so the first one inverts them all, without a pass of its own.
void StepRows(const double* lu, std::size_t n, double* vectors, std::size_t m,
              const double* scaledAll, std::size_t i0, std::size_t i1, std::size_t first,
              std::size_t last, const Inverting& invert = {}, bool ownBlock = false) {
  std::size_t j = first;
  // Four rows at once: four chains instead of one.
  for (; j + 4 <= last; j += 4) {
    if (invert.lu != nullptr) InvertForSteps(invert, n, i0, i1, ownBlock, j, j + 4);
    const double* r0 = lu + j * n;
    const double *r1 = r0 + n, *r2 = r1 + n, *r3 = r2 + n;
    for (std::size_t k = 0; k < m; ++k) {
      double* v = vectors + k * n;
      const double* scaled = scaledAll + k * n;
      double y0 = v[j], y1 = v[j + 1], y2 = v[j + 2], y3 = v[j + 3];
      for (std::size_t i = i0; i < i1; ++i) {
        const double t = scaled[i];
        y0 = Step(y0, r0[i], t);
        y1 = Step(y1, r1[i], t);
        y2 = Step(y2, r2[i], t);
        y3 = Step(y3, r3[i], t);
      }
      v[j] = y0, v[j + 1] = y1, v[j + 2] = y2, v[j + 3] = y3;
    }
  }
  for (; j < last; ++j) {
    if (invert.lu != nullptr) InvertForSteps(invert, n, i0, i1, ownBlock, j, j + 1);
    const double* row = lu + j * n;
    for (std::size_t k = 0; k < m; ++k) {
      double* v = vectors + k * n;
      const double* scaled = scaledAll + k * n;
      double y = v[j];
      for (std::size_t i = i0; i < i1; ++i) y = Step(y, row[i], scaled[i]);
      v[j] = y;
    }
  }
}

// The steps [i0, i1) among the block's own rows, and each row's scaled value
// once all its steps are in: row by row along the rows, four rows at once
// (four chains), the steps among the four last.
void StepBlock(const double* lu, std::size_t n, double* vectors, std::size_t m, double* scaledAll,
               std::size_t i0, std::size_t i1, const Inverting& invert = {}) {
  if (invert.lu != nullptr) InvertForSteps(invert, n, i0, i1, true, i0, i1);
  for (std::size_t k = 0; k < m; ++k) {
    double* v = vectors + k * n;
    double* scaled = scaledAll + k * n;
    std::size_t j = i0;
    for (; j + 4 <= i1; j += 4) {
      const double* r0 = lu + j * n;
      const double *r1 = r0 + n, *r2 = r1 + n, *r3 = r2 + n;
      double y0 = v[j], y1 = v[j + 1], y2 = v[j + 2], y3 = v[j + 3];
      for (std::size_t i = i0; i < j; ++i) {
        const double t = scaled[i];
        y0 = Step(y0, r0[i], t);
        y1 = Step(y1, r1[i], t);
        y2 = Step(y2, r2[i], t);
        y3 = Step(y3, r3[i], t);
      }
      scaled[j] = y0 / r0[j];
      y1 = Step(y1, r1[j], scaled[j]);
      y2 = Step(y2, r2[j], scaled[j]);
      y3 = Step(y3, r3[j], scaled[j]);
      scaled[j + 1] = y1 / r1[j + 1];
      y2 = Step(y2, r2[j + 1], scaled[j + 1]);
      y3 = Step(y3, r3[j + 1], scaled[j + 1]);
      scaled[j + 2] = y2 / r2[j + 2];
      y3 = Step(y3, r3[j + 2], scaled[j + 2]);
      scaled[j + 3] = y3 / r3[j + 3];
      v[j] = y0, v[j + 1] = y1, v[j + 2] = y2, v[j + 3] = y3;
    }
    for (; j < i1; ++j) {
      const double* row = lu + j * n;
      double y = v[j];
      for (std::size_t i = i0; i < j; ++i) y = Step(y, row[i], scaled[i]);
      scaled[j] = y / row[j];
      v[j] = y;
    }
  }
}

// The unknowns [c0, c1) of v <- U^-1 v, the rows' sums of the blocks beyond
// already in.
void SolveBlock(const double* lu, std::size_t n, double* vectors, std::size_t m,
                const double* sumsAll, std::size_t c0, std::size_t c1) {
  for (std::size_t k = 0; k < m; ++k) {
    double* v = vectors + k * n;
    const double* sums = sumsAll + k * n;
    for (std::size_t r = c1; r-- > c0;) {
      const double* row = lu + r * n;
      v[r] = (v[r] - sums[r] - Dot(row + r + 1, v + r + 1, c1 - r - 1)) / row[r];
    }
  }
}

// Rows [first, last) add the block [c0, c1)'s part to their sums.
void GatherRows(const double* lu, std::size_t n, const double* vectors, std::size_t m,
                double* sumsAll, std::size_t c0, std::size_t c1, std::size_t first,
                std::size_t last) {
  for (std::size_t r = first; r < last; ++r) {
    const double* row = lu + r * n;
    for (std::size_t k = 0; k < m; ++k)
      sumsAll[k * n + r] += Dot(row + c0, vectors + k * n + c0, c1 - c0);
  }
}

// Rows handed out by ticket, kTicketRows at a time, so that member 0 joins in
// once its own block is done.
constexpr std::size_t kTicketRows = 16;

// SolveWithFactors after the exchanges, as one member of `team`; ends at a
// barrier. Each block's own rows need the block before it done, and only
// member 0 takes them: while it does, the others already work on the rows
// beyond, which the next block's own rows were taken ahead of.
void SolveMember(const Factors& f, double* vectors, std::size_t m, ThreadTeam& team, int member,
                 SolveScratch& scratch, const Inverting& invert = {}) {
  const std::size_t n = static_cast<std::size_t>(f.n);
  const double* lu = f.lu;
  double* scaled = scratch.scaled.data();
  double* sums = scratch.sums.data();
  const int members = team.size();
  std::atomic<std::size_t>& ticket = scratch.ticket;
  // The rows [first, n) by ticket, calling work(from, to) on each piece.
  const auto byTicket = [&](std::size_t first, std::size_t end, const auto& work) {
    for (;;) {
      const std::size_t from = first + kTicketRows * ticket.fetch_add(1);
      if (from >= end) return;
      work(from, std::min(end, from + kTicketRows));
    }
  };
  // v <- M v: step i takes v(i) / d(i) from every row below that it changed.
  // Each row segment is read once for all the vectors.
  if (n > 1) {
    if (member == 0) StepBlock(lu, n, vectors, m, scaled, 0, std::min(kBlock, n - 1), invert);
    team.Sync();
  }
  for (std::size_t i0 = 0; i0 + 1 < n; i0 += kBlock) {
    const std::size_t i1 = std::min(i0 + kBlock, n - 1), i2 = std::min(i1 + kBlock, n - 1);
    if (member == 0) ticket.store(0);
    const auto [first, last] = Share(i1, i2, member, members);
    StepRows(lu, n, vectors, m, scaled, i0, i1, first, last, invert, true);
    team.Sync();
    if (member == 0 && i1 < i2) StepBlock(lu, n, vectors, m, scaled, i1, i2);
    byTicket(i2, n, [&](std::size_t from, std::size_t to) {
      StepRows(lu, n, vectors, m, scaled, i0, i1, from, to, invert);
    });
    team.Sync();
  }
  // v <- U^-1 v, a block of unknowns at a time from the last; the rows
  // above gather each block's part of their sums.
  if (n > 0) {
    if (member == 0) SolveBlock(lu, n, vectors, m, sums, n > kBlock ? n - kBlock : 0, n);
    team.Sync();
  }
  for (std::size_t c1 = n; c1 > 0;) {
    const std::size_t c0 = c1 > kBlock ? c1 - kBlock : 0, cn = c0 > kBlock ? c0 - kBlock : 0;
    if (member == 0) ticket.store(0);
    const auto [first, last] = Share(cn, c0, member, members);
    GatherRows(lu, n, vectors, m, sums, c0, c1, first, last);
    team.Sync();
    if (member == 0 && cn < c0) SolveBlock(lu, n, vectors, m, sums, cn, c0);
    byTicket(0, cn, [&](std::size_t from, std::size_t to) {
      GatherRows(lu, n, vectors, m, sums, c0, c1, from, to);
    });
    team.Sync();
    c1 = c0;
  }
}

}  // namespace

namespace {

void Solve(const Factors& f, double* vectors, int threads, int count, const Inverting& invert) {
  const std::size_t n = static_cast<std::size_t>(f.n), m = static_cast<std::size_t>(count);
  Exchange(f, vectors, m);
  SolveScratch scratch{std::vector<double>(m * n), std::vector<double>(m * n, 0.0), {}};
  ThreadTeam team(Members(n, threads));
  team.Run([&](int member) { SolveMember(f, vectors, m, team, member, scratch, invert); });
}

}  // namespace

void SolveWithFactors(const Factors& f, double* vectors, int threads, int count) {
  Solve(f, vectors, threads, count, {});
}

// A^-T = M^T U^-T, with M^T = P^T L'(0)^T ... L'(n-2)^T.
namespace {

// SolveTransposedWithFactors before the exchanges, as one member of `team`;
// ends at a barrier.
void SolveTransposedMember(const Factors& f, double* v, ThreadTeam& team, int member,
                           SolveScratch& scratch) {
  const std::size_t n = static_cast<std::size_t>(f.n);
  const double* lu = f.lu;
  // v <- U^-T v: each unknown, once known, is taken from the entries after
  // it, scaled by its row of U.
  for (std::size_t k0 = 0; k0 < n; k0 += kBlock) {
    const std::size_t k1 = std::min(k0 + kBlock, n);
    if (member == 0) {
      for (std::size_t k = k0; k < k1; ++k) {
        const double* row = lu + k * n;
        v[k] /= row[k];
        for (std::size_t c = k + 1; c < k1; ++c) v[c] -= row[c] * v[k];
      }
    }
    team.Sync();
    const auto [first, last] = Share(k1, n, member, team.size());
    for (std::size_t k = k0; k < k1; ++k) {
      const double* row = lu + k * n;
      const double u = v[k];
      for (std::size_t c = first; c < last; ++c) v[c] -= row[c] * u;
    }
    team.Sync();
  }
  // v <- L'(0)^T ... L'(n-2)^T v. L'(i)^T takes from v(i) the sum, over the
  // rows j > i that step i changed, of v(j) / d(i), and divides each such
  // v(j) by its divisor e. Steps go from the last; a block's rows below it
  // add to per-chunk sums, then member 0 finishes the block's own rows. The
  // next block's chunks below this block's rows need only this block's
  // chunks: the others take them, into the second half of the sums, while
  // member 0 finishes this block.
  const std::size_t half = PartsSize(n);
  // Chunk `chunk` of the rows below [i0, i1) into `parts`.
  const auto gatherChunk = [&](std::size_t i0, std::size_t i1, double* parts, std::size_t chunk) {
    const std::size_t width = i1 - i0;
    double* part = parts + chunk * kBlock;
    std::fill(part, part + width, 0.0);
    const std::size_t j0 = i1 + chunk * kChunk, j1 = std::min(n, j0 + kChunk);
    std::size_t j = j0;
    // Four rows at once, each adding to the sums in row order.
    for (; j + 4 <= j1; j += 4) {
      const double* r0 = lu + j * n;
      const double *r1 = r0 + n, *r2 = r1 + n, *r3 = r2 + n;
      double y0 = v[j], y1 = v[j + 1], y2 = v[j + 2], y3 = v[j + 3];
      for (std::size_t i = i1; i-- > i0;) {
        double p = part[i - i0];
        p = Gather(p, y0, r0[i]);
        p = Gather(p, y1, r1[i]);
        p = Gather(p, y2, r2[i]);
        p = Gather(p, y3, r3[i]);
        part[i - i0] = p;
        y0 = Scale(y0, r0[i]);
        y1 = Scale(y1, r1[i]);
        y2 = Scale(y2, r2[i]);
        y3 = Scale(y3, r3[i]);
      }
      v[j] = y0, v[j + 1] = y1, v[j + 2] = y2, v[j + 3] = y3;
    }
    for (; j < j1; ++j) {
      const double* row = lu + j * n;
      double y = v[j];
      for (std::size_t i = i1; i-- > i0;) {
        part[i - i0] = Gather(part[i - i0], y, row[i]);
        y = Scale(y, row[i]);
      }
      v[j] = y;
    }
  };
  // The block's own rows, from the sums of its `chunks` chunks in `parts`.
  const auto finishBlock = [&](std::size_t i0, std::size_t i1, const double* parts,
                               std::size_t chunks) {
    for (std::size_t i = i1; i-- > i0;) {
      double s = 0.0;
      for (std::size_t chunk = 0; chunk < chunks; ++chunk) s += parts[chunk * kBlock + i - i0];
      for (std::size_t j = i + 1; j < i1; ++j) {
        s = Gather(s, v[j], lu[j * n + i]);
        v[j] = Scale(v[j], lu[j * n + i]);
      }
      v[i] -= s / lu[i * n + i];
    }
  };
  std::atomic<std::size_t>& ticket = scratch.ticket;
  double* current = scratch.parts.data();
  double* next = current + half;
  bool ahead = false;  // this block's chunks below the next block's rows are in
  for (std::size_t i1 = n > 0 ? n - 1 : 0; i1 > 0;) {
    const std::size_t i0 = i1 > kBlock ? i1 - kBlock : 0;
    const std::size_t chunks = (n - i1 + kChunk - 1) / kChunk;
    if (member == 0) ticket.store(0);
    const std::size_t now = ahead ? std::min(chunks, kBlock / kChunk) : chunks;
    const auto [firstChunk, lastChunk] = Share(0, now, member, team.size());
    for (std::size_t chunk = firstChunk; chunk < lastChunk; ++chunk)
      gatherChunk(i0, i1, current, chunk);
    team.Sync();
    if (member == 0) finishBlock(i0, i1, current, chunks);
    if (i0 > 0) {
      // A block above exists, so this one is a whole kBlock rows: the next
      // block's chunks from kBlock / kChunk on lie below this block.
      const std::size_t nextI0 = i0 > kBlock ? i0 - kBlock : 0;
      const std::size_t nextChunks = (n - i0 + kChunk - 1) / kChunk;
      for (;;) {
        const std::size_t chunk = kBlock / kChunk + ticket.fetch_add(1);
        if (chunk >= nextChunks) break;
        gatherChunk(nextI0, i0, next, chunk);
      }
    }
    team.Sync();
    std::swap(current, next);
    ahead = true;
    i1 = i0;
  }
}

// The exchanges undone, from the last: P^T v.
void ExchangeBack(const Factors& f, double* v) {
  const std::size_t n = static_cast<std::size_t>(f.n);
  for (std::size_t i = n > 0 ? n - 1 : 0; i-- > 0;)
    if (f.exchanges[i] != static_cast<std::int32_t>(i)) std::swap(v[i], v[f.exchanges[i]]);
}

}  // namespace

void SolveTransposedWithFactors(const Factors& f, double* v, int threads) {
  const std::size_t n = static_cast<std::size_t>(f.n);
  SolveScratch scratch{{}, {}, std::vector<double>(2 * PartsSize(n))};
  ThreadTeam team(Members(n, threads));
  team.Run([&](int member) { SolveTransposedMember(f, v, team, member, scratch); });
  ExchangeBack(f, v);
}

double EstimateOneNorm(int size, const std::function<void(double*, int)>& apply,
                       const std::function<void(double*)>& applyTransposed) {
  if (size <= 0) return 0.0;
  const std::size_t n = static_cast<std::size_t>(size);
  // The first product and Higham's extra vector (see the end) in one call:
  // the second vector alternates in sign and grows in size.
  std::vector<double> first(2 * n, 1.0 / static_cast<double>(n));
  for (std::size_t i = 0; i < n; ++i)
    first[n + i] = (i % 2 == 0 ? 1.0 : -1.0) *
                   (1.0 + (n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0.0));
  apply(first.data(), 2);
  std::vector<double> x(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(n));
  const std::vector<double> extra(first.begin() + static_cast<std::ptrdiff_t>(n), first.end());
  double estimate = SumOfMagnitudes(x);
  if (n == 1) return estimate;

  // Climb: the sign vector of B x points B^T at the column of B that is
  // likely the largest; stop when the signs repeat, the estimate stops
  // growing, or the pointed column stays the same.
  std::vector<double> signs(n);
  for (std::size_t i = 0; i < n; ++i) signs[i] = Sign(x[i]);
  x = signs;
  applyTransposed(x.data());
  std::size_t column = LargestAt(x);
  for (int products = 2;; ++products) {
    std::fill(x.begin(), x.end(), 0.0);
    x[column] = 1.0;
    apply(x.data(), 1);
    const double previous = estimate;
    const double candidate = SumOfMagnitudes(x);
    // Each ||B e_j||_1 is a lower bound, so the best seen is kept.
    if (candidate > estimate) estimate = candidate;
    bool repeated = true;
    for (std::size_t i = 0; i < n && repeated; ++i) repeated = Sign(x[i]) == signs[i];
    if (repeated || candidate <= previous) break;
    for (std::size_t i = 0; i < n; ++i) signs[i] = Sign(x[i]);
    x = signs;
    applyTransposed(x.data());
    const std::size_t last = column;
    column = LargestAt(x);
    if (x[last] == std::fabs(x[column]) || products >= 5) break;
  }

  // Higham's extra vector catches the matrices whose climb ends early on a
  // poor column.
  const double alternative = 2.0 * SumOfMagnitudes(extra) / (3.0 * static_cast<double>(n));
  return alternative > estimate ? alternative : estimate;
}

namespace {

// EstimateInverseOneNorm; when `invert` (f's lu) is given, its divisors are
// as the elimination left them, and the first solve, which comes before any
// other, turns them into InvertDivisors' reciprocals as it goes.
double EstimateInverse(const Factors& f, double* invert, int threads) {
  const std::size_t n = static_cast<std::size_t>(f.n);
  const int members = Members(n, threads);
  Inverting inverting{invert, invert != nullptr && HasAvx2Fma()};
  // The inverting, for the first solve only.
  const auto take = [&inverting] { return std::exchange(inverting, Inverting{}); };
  if (members == 1) {
    return EstimateOneNorm(
        f.n, [&](double* v, int count) { Solve(f, v, 1, count, take()); },
        [&](double* v) { SolveTransposedWithFactors(f, v, 1); });
  }
  // One team for all the solves, whose threads would otherwise be started
  // for each: member 0 climbs and hands each solve to the others at a
  // barrier; every solve ends at one, so the others are waiting for the next.
  enum class Job { kSolve, kTransposed, kDone };
  Job job = Job::kDone;
  double* jobVectors = nullptr;
  std::size_t jobCount = 0;
  Inverting jobInverting;
  SolveScratch scratch{{}, {}, std::vector<double>(2 * PartsSize(n))};
  double estimate = 0.0;
  ThreadTeam team(members);
  team.Run([&](int member) {
    if (member != 0) {
      for (;;) {
        team.Sync();
        if (job == Job::kDone) return;
        if (job == Job::kSolve) {
          SolveMember(f, jobVectors, jobCount, team, member, scratch, jobInverting);
        } else {
          SolveTransposedMember(f, jobVectors, team, member, scratch);
        }
      }
    }
    const auto solve = [&](double* v, int count) {
      jobCount = static_cast<std::size_t>(count);
      Exchange(f, v, jobCount);
      scratch.scaled.assign(jobCount * n, 0.0);
      scratch.sums.assign(jobCount * n, 0.0);
      job = Job::kSolve;
      jobVectors = v;
      jobInverting = take();
      team.Sync();
      SolveMember(f, v, jobCount, team, 0, scratch, jobInverting);
    };
    const auto solveTransposed = [&](double* v) {
      job = Job::kTransposed;
      jobVectors = v;
      team.Sync();
      SolveTransposedMember(f, v, team, 0, scratch);
      ExchangeBack(f, v);
    };
    estimate = EstimateOneNorm(f.n, solve, solveTransposed);
    job = Job::kDone;
    team.Sync();
  });
  return estimate;
}

}  // namespace

double EstimateInverseOneNorm(const Factors& f, int threads) {
  return EstimateInverse(f, nullptr, threads);
}

double InvertAndEstimateInverseOneNorm(double* lu, const std::int32_t* exchanges, int n,
                                       int threads) {
  return EstimateInverse(Factors{lu, exchanges, n}, lu, threads);
}

}  // namespace solve
