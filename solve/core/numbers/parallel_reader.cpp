#include "solve/core/numbers/parallel_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "solve/core/base/thread_team.h"
#include "solve/core/numbers/number_syntax.h"
#include "solve/core/numbers/short_number.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define SOLVE_READER_AVX2 1
#endif

namespace solve {
namespace {

// A word running on this far past its piece is not worth special care:
// such text is read sequentially.
constexpr std::size_t kCarryLimit = 1 << 16;
// Pieces aim at this many per member, so one that the machine slows down
// (another program on its core) takes fewer of them while the others go on,
// and at most this size, so a piece stays in its reader's L2 cache from the
// read through the count to the parse.
constexpr std::size_t kPiecesPerMember = 32;
constexpr std::size_t kPieceCap = std::size_t{128} << 10;
// Passes over one file before the rest of it is read in order.
constexpr int kMaxPasses = 5;
// Read past a piece's end at once: its last word usually ends there.
constexpr std::size_t kTail = 64;
// The text sits this far into a member's buffer: the block paths read a few
// bytes before a number.
constexpr std::size_t kPad = 64;

class Fd {
 public:
  explicit Fd(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads [offset, offset + size) into dst; returns the bytes read, short only
// at the end of the file, or -1 on an error.
long ReadAt(int fd, char* dst, std::size_t size, std::size_t offset) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::pread(fd, dst + done, size - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<long>(done);
}

// The words of text[begin, end) that start there: bytes that are not white
// space right after one that is (or at `begin`, which follows white space).
std::size_t CountWordsPortable(const char* text, std::size_t begin, std::size_t end) {
  std::size_t words = 0;
  bool space = true;
  for (std::size_t i = begin; i < end; ++i) {
    const bool next = IsNumberSpace(text[i]);
    words += space && !next ? 1 : 0;
    space = next;
  }
  return words;
}

#ifdef SOLVE_READER_AVX2
// One bit per white-space byte of the 32 at p. pshufb looks up the low four
// bits of each byte (a byte from 0x80 up gives 0): '\t' '\n' '\v' '\f' '\r'
// are 9 to 13 and ' ' is 0x20.
__attribute__((target("avx2"))) inline std::uint32_t SpaceBits(const char* p) {
  const __m256i table = _mm256_broadcastsi128_si256(
      _mm_setr_epi8(' ', 0, 0, 0, 0, 0, 0, 0, 0, '\t', '\n', '\v', '\f', '\r', 0, 0));
  const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  return static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, c), c)));
}

// CountWordsPortable 64 bytes per step: one mask of white space, the starts
// of words counted at once. Reads no byte outside [begin, end).
__attribute__((target("avx2"))) std::size_t CountWordsAvx2(const char* text, std::size_t begin,
                                                           std::size_t end) {
  std::size_t words = 0;
  std::uint64_t before = 1;  // the byte before `begin` counts as white space
  std::size_t i = begin;
  for (; end - i >= 64; i += 64) {
    const std::uint64_t spaces = SpaceBits(text + i) | std::uint64_t{SpaceBits(text + i + 32)}
                                                           << 32;
    words += static_cast<std::size_t>(std::popcount(~spaces & ((spaces << 1) | before)));
    before = spaces >> 63;
  }
  if (i < end && before == 0 && !IsNumberSpace(text[i])) {
    // The word that goes on from the last step was counted there.
    while (i < end && !IsNumberSpace(text[i])) ++i;
  }
  return words + CountWordsPortable(text, i, end);
}
#endif

std::size_t CountWords(const char* text, std::size_t begin, std::size_t end) {
#ifdef SOLVE_READER_AVX2
  static const bool hasAvx2 = __builtin_cpu_supports("avx2");
  if (hasAvx2) return CountWordsAvx2(text, begin, end);
#endif
  return CountWordsPortable(text, begin, end);
}

void LowerTo(std::atomic<std::size_t>& limit, std::size_t value) {
  std::size_t now = limit.load(std::memory_order_relaxed);
  while (value < now && !limit.compare_exchange_weak(now, value, std::memory_order_relaxed)) {
  }
}

void Pause(int spin) {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
  // On a busy machine the member waited for may be queued behind this one.
  if (spin % 256 == 255) std::this_thread::yield();
}

// Where a pass's pieces lie in the file: `large` bytes each from `base`,
// then, from piece `firstSmall` on, `small` bytes each, so that the members
// finish at nearly the same time.
struct Layout {
  std::size_t base = 0, large = 1, small = 1, firstSmall = 0;
  std::size_t Offset(std::size_t k) const {
    return base + (k < firstSmall ? k * large : firstSmall * large + (k - firstSmall) * small);
  }
  std::size_t Size(std::size_t k) const { return k < firstSmall ? large : small; }
};

// Piece k holds the words that start in the file's bytes [Offset(k),
// Offset(k) + Size(k)); the word running on from before belongs to the piece
// before.
struct PieceText {
  // In the member's buffer: the words, from white space to white space.
  std::size_t begin = 0, end = 0;
  bool ended = false;  // the file ends at `end`
  bool ok = true;      // false: a read error, or a word too long to follow
};

class PieceReader {
 public:
  // The bytes a reader needs for pieces of `size`, rounded to whole pages.
  static std::size_t BufferSize(std::size_t size) {
    return (kPad + 1 + size + kCarryLimit + 4095) / 4096 * 4096;
  }

  // `layout.large` at most `size`.
  PieceReader(int fd, const Layout& layout, char* buffer)
      : fd_(fd), layout_(layout), buffer_(buffer) {
    // Only the bytes a read fills are used, and the pad before them: clearing
    // all of it would cost a pass over the buffer for nothing.
    std::memset(buffer_, 0, kPad);
  }

  const char* text() const { return buffer_; }

  PieceText Load(std::size_t k) {
    PieceText t;
    const std::size_t offset = layout_.Offset(k), size = layout_.Size(k);
    const std::size_t lead = offset > 0 ? 1 : 0;  // the byte before: does a word run on?
    char* const at = buffer_ + kPad - lead;
    const std::size_t capacity = lead + size + kCarryLimit;
    const long got = ReadAt(fd_, at, lead + size + kTail, offset - lead);
    if (got < 0) return PieceText{0, 0, false, false};
    std::size_t have = static_cast<std::size_t>(got);
    t.ended = have < lead + size + kTail;
    std::size_t end = std::min(have, lead + size);
    if (end == lead + size) {
      // The last word that starts in the piece ends in what follows it.
      for (;;) {
        while (end < have && !IsNumberSpace(at[end - 1]) && !IsNumberSpace(at[end])) ++end;
        if (end < have || t.ended || IsNumberSpace(at[end - 1])) break;
        if (have == capacity) return PieceText{0, 0, false, false};
        const long more =
            ReadAt(fd_, at + have, std::min(capacity - have, have), offset - lead + have);
        if (more < 0) return PieceText{0, 0, false, false};
        have += static_cast<std::size_t>(more);
        t.ended = more == 0;
      }
      t.ended = t.ended && end == have;
    }
    std::size_t begin = lead;
    if (lead == 1 && have > 0 && !IsNumberSpace(at[0]))
      while (begin < end && !IsNumberSpace(at[begin])) ++begin;
    t.begin = kPad - lead + begin;
    t.end = kPad - lead + std::max(begin, end);
    return t;
  }

 private:
  int fd_;
  Layout layout_;
  char* buffer_;
};

enum class Outcome : int { kPending, kClean, kFinal, kFailed, kMore, kShort, kBroken, kUnneeded };

// What one piece's member found, on a cache line of its own.
struct alignas(64) Piece {
  // Words, then numbers before the piece's end: (value << 2) | flag.
  std::atomic<std::uint64_t> published{0};
  std::atomic<Outcome> outcome{Outcome::kPending};
  std::size_t start = 0;  // numbers before the piece
  std::size_t after = 0;  // and after it
};
constexpr std::uint64_t kWordsKnown = 1, kAfterKnown = 2;

}  // namespace

FastRead ReadNumbersFast(const std::string& path, double* out, std::size_t count,
                         const FastReadOptions& options,
                         const std::function<bool(double)>& progress) {
  if (count == 0) return FastRead::kDone;
  const Fd fd(path);
  if (fd.get() < 0) return FastRead::kSequentialNeeded;
  return ReadNumbersFast(fd.get(), out, count, options, progress);
}

FastRead ReadNumbersFast(int fd, double* out, std::size_t count, const FastReadOptions& options,
                         const std::function<bool(double)>& progress) {
  if (count == 0) return FastRead::kDone;
  if (fd < 0) return FastRead::kSequentialNeeded;
  // Small files are read by the calling thread alone: waking a team costs
  // more than the parsing.
  const std::size_t splitBytes = std::max<std::size_t>(options.splitBytes, 1);
  struct stat info {};
  const std::size_t size = ::fstat(fd, &info) == 0 ? static_cast<std::size_t>(info.st_size) : 0;
  ThreadTeam team(static_cast<int>(std::min<std::size_t>(
      static_cast<std::size_t>(ResolveThreadCount(options.threads)), size / splitBytes + 1)));
  const std::size_t members = static_cast<std::size_t>(team.size());
  const std::size_t pieceSize =
      std::max(std::max<std::size_t>(options.minChunk, 1),
               std::min({size / (members * kPiecesPerMember), kPieceCap, options.maxChunk}));
  const std::chrono::microseconds helpAfter(options.helpAfterMicroseconds);
  const auto report = [&](std::size_t done) {
    return !progress || progress(static_cast<double>(done) / static_cast<double>(count));
  };

  // One allocation for every member's buffers (a piece's and a helper's): a
  // map of its own for each, made while the team's threads start, would hold
  // up their starts.
  const std::size_t bufferSize = PieceReader::BufferSize(pieceSize);
  const std::unique_ptr<char[]> buffers(new char[bufferSize * (members == 1 ? 1 : 2 * members)]);
  std::size_t done = 0;
  // One member reads the pieces from `from` on in order and knows where each
  // one's numbers go.
  const auto readInOrder = [&](std::size_t from) {
    PieceReader reader(fd, Layout{from, pieceSize, pieceSize, SIZE_MAX}, buffers.get());
    for (std::size_t k = 0;; ++k) {
      const PieceText t = reader.Load(k);
      if (!t.ok) return FastRead::kSequentialNeeded;
      const NumberBlock b =
          ParseNumberBlock(reader.text(), t.begin, t.end, out + done, count - done);
      done += b.count;
      if (done == count) return FastRead::kDone;
      if (b.failed || t.ended) return FastRead::kSequentialNeeded;
      if (b.count > 0 && !report(done)) return FastRead::kCancelled;
    }
  };
  if (members == 1) return readInOrder(0);

  // Each pass hands out pieces by ticket. A member reads its piece, counts
  // its words (in clean text each is one number) and publishes the count;
  // the counts of the pieces before, summed back to the first whose total
  // is known, tell where its numbers go, and it parses them in place. No
  // member waits for more than the reads and counts of earlier pieces. A
  // word of several numbers ("1-2") moves every place after it: that piece
  // is read again by itself and a new pass starts after it; after a few
  // such words the rest is read in order, as each new pass costs a team start
  // and the pieces in flight.
  std::size_t base = 0;
  for (int pass = 0;; ++pass) {
    if (pass == kMaxPasses) return readInOrder(base);
    // The last share of a piece per member goes in pieces an eighth as long.
    const std::size_t span = size > base ? size - base : 0, taper = members * pieceSize;
    const std::size_t small = std::max(pieceSize / 8, std::max<std::size_t>(options.minChunk, 1));
    const std::size_t firstSmall = span > taper ? (span - taper) / pieceSize : 0;
    const Layout layout{base, pieceSize, std::min(small, pieceSize), firstSmall};
    const std::size_t planned = std::max<std::size_t>(
        1, firstSmall + (span - firstSmall * pieceSize + layout.small - 1) / layout.small);
    std::vector<Piece> pieces(planned);
    std::atomic<std::size_t> ticket{0}, limit{planned};
    bool cancelled = false;
    std::size_t reported = 0, before = done;
    // Member 0 passes on how far the pieces are read in order.
    const auto reportInOrder = [&] {
      for (; !cancelled && reported < planned; ++reported) {
        const Piece& piece = pieces[reported];
        if (piece.outcome.load(std::memory_order_acquire) != Outcome::kClean) break;
        if (piece.after == before) continue;  // only white space
        before = piece.after;
        if (!report(before)) {
          cancelled = true;
          LowerTo(limit, 0);
        }
      }
    };
    team.Run([&](int member) {
      char* const own = buffers.get() + 2 * static_cast<std::size_t>(member) * bufferSize;
      PieceReader reader(fd, layout, own), helper(fd, layout, own + bufferSize);
      for (;;) {
        const std::size_t k = ticket.fetch_add(1, std::memory_order_relaxed);
        if (k >= limit.load(std::memory_order_relaxed) || team.stopped()) break;
        Piece& piece = pieces[k];
        const PieceText t = reader.Load(k);
        if (!t.ok) {
          LowerTo(limit, k);  // the pieces after wait for no count from this one
          piece.outcome.store(Outcome::kBroken, std::memory_order_release);
          continue;
        }
        const std::size_t words = CountWords(reader.text(), t.begin, t.end);
        // A member that waited for this count may have stored it already.
        std::uint64_t none = 0;
        piece.published.compare_exchange_strong(none, words << 2 | kWordsKnown,
                                                std::memory_order_acq_rel);
        std::size_t start = done, sum = 0;
        bool unneeded = false;
        for (std::size_t j = k; j-- > 0;) {
          std::uint64_t s;
          const auto waitFrom = std::chrono::steady_clock::now();
          bool helped = false;
          for (int spin = 0;
               ((s = pieces[j].published.load(std::memory_order_acquire)) & 3) == 0 && !unneeded;
               ++spin) {
            unneeded = limit.load(std::memory_order_relaxed) <= k;
            if (!helped && spin % 64 == 0 &&
                std::chrono::steady_clock::now() - waitFrom >= helpAfter) {
              // Its member is slow (the machine may have put another program
              // on its core): count that piece here, as its member would.
              helped = true;
              const PieceText h = helper.Load(j);
              std::uint64_t none = 0;
              if (h.ok)
                pieces[j].published.compare_exchange_strong(
                    none, CountWords(helper.text(), h.begin, h.end) << 2 | kWordsKnown,
                    std::memory_order_acq_rel);
              continue;
            }
            Pause(spin);
          }
          if (unneeded) break;
          if ((s & 3) == kAfterKnown) {
            start = static_cast<std::size_t>(s >> 2) + sum;
            break;
          }
          sum += static_cast<std::size_t>(s >> 2);
          start = done + sum;
        }
        if (unneeded || start >= count) {
          LowerTo(limit, k);
          piece.outcome.store(Outcome::kUnneeded, std::memory_order_release);
          continue;
        }
        piece.published.store((start + words) << 2 | kAfterKnown, std::memory_order_release);
        piece.start = start;
        // The piece where the file ends takes all that is left: its words
        // may hold more than one number each.
        const bool final = count - start <= words || t.ended;
        if (final) LowerTo(limit, k + 1);
        const NumberBlock b = ParseNumberBlock(reader.text(), t.begin, t.end, out + start,
                                               final ? count - start : words);
        Outcome outcome = Outcome::kClean;
        if (b.failed) {
          outcome = Outcome::kFailed;
        } else if (final) {
          outcome = start + b.count == count ? Outcome::kFinal : Outcome::kShort;
        } else if (b.pos != t.end) {
          outcome = Outcome::kMore;
        }
        if (outcome != Outcome::kClean) LowerTo(limit, k + 1);
        piece.after = start + words;
        piece.outcome.store(outcome, std::memory_order_release);
        if (member == 0) reportInOrder();
      }
    });
    reportInOrder();
    if (cancelled) return FastRead::kCancelled;
    if (reported == planned) return FastRead::kSequentialNeeded;  // the file ran short
    const Piece& stop = pieces[reported];
    switch (stop.outcome.load(std::memory_order_relaxed)) {
      case Outcome::kFinal:
        return FastRead::kDone;
      case Outcome::kMore: {
        // Read that piece by itself, so the count of its numbers is known.
        PieceReader reader(fd, layout, buffers.get());
        const PieceText t = reader.Load(reported);
        if (!t.ok) return FastRead::kSequentialNeeded;
        const NumberBlock b =
            ParseNumberBlock(reader.text(), t.begin, t.end, out + stop.start, count - stop.start);
        done = stop.start + b.count;
        if (done == count) return FastRead::kDone;
        if (b.failed || t.ended) return FastRead::kSequentialNeeded;
        if (!report(done)) return FastRead::kCancelled;
        base = layout.Offset(reported + 1);
        break;
      }
      default:
        return FastRead::kSequentialNeeded;
    }
  }
}

}  // namespace solve
