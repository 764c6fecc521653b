#include "solve/core/numbers/parallel_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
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

// A longer word left over at the end of a chunk is not worth special care.
constexpr std::size_t kCarryLimit = 1 << 16;
// Chunks aim at this fraction of the expected file: every chunk costs four
// barriers, each as slow as the member that comes last, and a member
// descheduled on a busy machine holds all the others there.
constexpr double kChunksPerFile = 25.0;

// Pieces per member in each chunk, handed out by ticket: a member that the
// machine slows down (another program on its core) takes fewer of them
// instead of holding everyone at the next barrier.
constexpr std::size_t kPiecesPerMember = 4;

// Words are counted per block of this many bytes by the member that read
// them, while they are still in its cache; slices and pieces start at block
// boundaries (pieces just after the word there).
constexpr std::size_t kCountBlock = 8192;

// On cache lines of their own: members write theirs while others read
// their neighbours'.
struct alignas(64) Piece {
  std::size_t begin = 0, end = 0;
  std::size_t words = 0;  // white-space separated words: its numbers when clean
  std::size_t count = 0;  // numbers stored
  bool failed = false;
  bool more = false;  // a word held more than one number ("1-2"): the places after it moved
};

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

// Counts the words starting in each block of text[from, to) into words[]
// (block j holds bytes [j, j + 1) * kCountBlock). A word going on from the
// byte before `from` is counted in from's block: the caller takes it off.
void CountBlocks(const char* text, std::size_t from, std::size_t to, std::uint32_t* words) {
  for (std::size_t j = from / kCountBlock; j * kCountBlock < to; ++j) {
    const std::size_t a = std::max(j * kCountBlock, from), b = std::min((j + 1) * kCountBlock, to);
    std::size_t w = CountWords(text, a, b);
    if (a > from && !IsNumberSpace(text[a]) && !IsNumberSpace(text[a - 1])) --w;
    words[j] = static_cast<std::uint32_t>(w);
  }
}

// Parses a piece into its place, at most `room` numbers: as many as it has
// words, or fewer where the numbers wanted end first (`final`). Stops at the
// first failure. Marks the piece when a number is left after its words.
void ParsePiece(const char* text, Piece& piece, double* out, std::size_t room, bool final) {
  const NumberBlock b = ParseNumberBlock(text, piece.begin, piece.end, out, room);
  piece.count = b.count;
  piece.failed = b.failed;
  piece.more = !b.failed && !final && b.pos != piece.end;
}

// The first position at or after `from` that follows white space, or `end`.
std::size_t AfterSpace(const char* text, std::size_t from, std::size_t end) {
  while (from < end && !IsNumberSpace(text[from])) ++from;
  return from < end ? from + 1 : end;
}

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
  // Small files are read by the calling thread alone: waking a team for
  // each of their chunks costs more than the parsing.
  const std::size_t splitBytes = std::max<std::size_t>(options.splitBytes, 1);
  struct stat info {};
  const std::size_t size = ::fstat(fd, &info) == 0 ? static_cast<std::size_t>(info.st_size) : 0;
  ThreadTeam team(static_cast<int>(std::min<std::size_t>(
      static_cast<std::size_t>(ResolveThreadCount(options.threads)), size / splitBytes + 1)));
  const std::size_t members = static_cast<std::size_t>(team.size());
  const std::size_t pieceCount = members == 1 ? 1 : members * kPiecesPerMember;
  std::vector<Piece> pieces(pieceCount);
  std::atomic<std::size_t> parseTicket{0};
  std::vector<long> got(members);
  // No chunk is longer than the file needs: a small file gets a small buffer.
  const std::size_t maxChunk = std::max(
      options.minChunk, std::min(options.maxChunk, size == 0 ? options.maxChunk : size + 1));
  // Not cleared: only the bytes that pread fills are ever read, and clearing
  // would touch every page of it at once, which costs more than the parse of
  // a small chunk.
  const std::unique_ptr<char[]> storage(new char[maxChunk + kCarryLimit]);
  char* const buffer = storage.get();
  std::vector<std::uint32_t> blockWords((maxChunk + kCarryLimit) / kCountBlock + 1);
  std::size_t fileOffset = 0, carry = 0, done = 0, chunk = options.minChunk, used = 1;
  enum class State { kGoing, kDone, kSequential, kCancelled } state = State::kGoing;

  team.Run([&](int member) {
    const std::size_t m = static_cast<std::size_t>(member);
    std::vector<std::size_t> starts(pieceCount);
    for (;;) {
      // Everyone reads a slice of the chunk, so the copy from the page cache is parallel too.
      const std::size_t slices = chunk < splitBytes ? 1 : members;
      // Slices start at block boundaries of the buffer (the first at the carry).
      const auto sliceStart = [&](std::size_t s) {
        if (s == 0) return carry;
        if (s >= slices) return carry + chunk;
        const std::size_t at = carry + chunk * s / slices;
        return std::min(carry + chunk, (at + kCountBlock - 1) / kCountBlock * kCountBlock);
      };
      if (m < slices) {
        const std::size_t first = sliceStart(m), last = sliceStart(m + 1);
        got[m] = ReadAt(fd, buffer + first, last - first, fileOffset + first - carry);
        // Member 0 counts from the buffer's start, the carry included, even
        // when its own slice is empty.
        if (pieceCount > 1 && (got[m] > 0 || (m == 0 && got[m] == 0)))
          CountBlocks(buffer, m == 0 ? 0 : first, first + static_cast<std::size_t>(got[m]),
                      blockWords.data());
      }
      team.Sync();
      std::size_t cut = 0, length = 0;
      if (m == 0) {
        std::size_t total = 0;
        bool ended = false;
        for (std::size_t s = 0; s < slices && state == State::kGoing; ++s) {
          const std::size_t want = sliceStart(s + 1) - sliceStart(s);
          // A slice after a short one must be empty, or the file changed under us.
          if (got[s] < 0 || (ended && got[s] > 0)) state = State::kSequential;
          ended = ended || static_cast<std::size_t>(got[s]) < want;
          total += static_cast<std::size_t>(std::max(got[s], 0L));
        }
        length = carry + total;
        cut = length;
        if (!ended) {
          while (cut > 0 && !IsNumberSpace(buffer[cut - 1])) --cut;
          if (cut == 0 || length - cut > kCarryLimit) state = State::kSequential;
        }
        used = cut < splitBytes || state != State::kGoing ? 1 : pieceCount;
        if (used > 1) {
          // A word going on across a slice's start was counted in both slices.
          for (std::size_t s = 1; s < slices; ++s) {
            const std::size_t at = sliceStart(s);
            if (got[s] > 0 && at > 0 && !IsNumberSpace(buffer[at]) &&
                !IsNumberSpace(buffer[at - 1]))
              --blockWords[at / kCountBlock];
          }
        }
        // Words before a block boundary, the blocks summed as far as needed.
        std::size_t summed = 0, before = 0;
        const auto wordsBefore = [&](std::size_t y) {
          for (; summed < y / kCountBlock; ++summed) before += blockWords[summed];
          return before;
        };
        std::size_t wordsAtBegin = 0;
        for (std::size_t p = 0; p < pieceCount; ++p) {
          Piece& piece = pieces[p];
          piece.begin = p == 0 ? 0 : pieces[p - 1].end;
          if (p + 1 >= used) {
            piece.end = cut;
            if (used > 1) piece.words = 0;
            if (used > 1 && p + 1 == used) {
              // Past `cut` only the carried word is left, and it starts a word.
              const std::size_t all =
                  wordsBefore((length + kCountBlock - 1) / kCountBlock * kCountBlock);
              piece.words = all - (cut < length ? 1 : 0) - wordsAtBegin;
            }
          } else {
            const std::size_t target = cut * (p + 1) / used / kCountBlock * kCountBlock;
            const std::size_t y = std::max(piece.begin, target);
            piece.end = AfterSpace(buffer, y, cut);
            // [y, end) is one word at most, started at y when y follows white space.
            const std::size_t atY = y == piece.begin ? wordsAtBegin : wordsBefore(y);
            const bool starts = y < piece.end && !IsNumberSpace(buffer[y]) &&
                                (y == 0 || IsNumberSpace(buffer[y - 1]));
            const std::size_t atEnd = atY + (starts ? 1 : 0);
            piece.words = atEnd - wordsAtBegin;
            wordsAtBegin = atEnd;
          }
        }
        fileOffset += total;
        if (ended && state == State::kGoing) chunk = 0;  // marks the last chunk
        // One piece needs no count: it starts where the chunk does.
        if (used == 1)
          for (std::size_t p = 0; p < pieceCount; ++p) pieces[p].words = p == 0 ? count - done : 0;
        parseTicket.store(0);
      }
      team.Sync();
      if (state != State::kGoing) return;
      // Each piece's numbers go straight to their places in `out`: in clean
      // text every word is one number, so the words before a piece tell
      // where its numbers go. They were counted right after the read, from
      // the reader's cache and with no barrier of their own; copying the
      // numbers afterwards cost more.
      for (std::size_t p = 0, at = done; p < pieceCount; at += pieces[p++].words) starts[p] = at;
      for (std::size_t p; (p = parseTicket.fetch_add(1)) < pieceCount;) {
        Piece& piece = pieces[p];
        piece.count = 0;
        piece.failed = piece.more = false;
        // Beyond `count` nothing is read.
        if (starts[p] >= count) continue;
        const bool final = count - starts[p] <= piece.words;
        ParsePiece(buffer, piece, out + starts[p], final ? count - starts[p] : piece.words, final);
      }
      team.Sync();
      if (m == 0) {
        for (std::size_t p = 0; p < pieceCount && state == State::kGoing; ++p) {
          if (pieces[p].more) {
            // A word held more than one number, so everything after it sits
            // elsewhere: the rest of the chunk again, in order, by one member.
            const NumberBlock b =
                ParseNumberBlock(buffer, pieces[p].begin, cut, out + starts[p], count - starts[p]);
            done = starts[p] + b.count;
            if (done >= count)
              state = State::kDone;
            else if (b.failed)
              state = State::kSequential;
            break;
          }
          done += pieces[p].count;
          if (done >= count)
            state = State::kDone;
          else if (pieces[p].failed)
            state = State::kSequential;
        }
        if (state == State::kGoing && chunk == 0) state = State::kSequential;  // ended short
        if (state == State::kGoing) {
          std::memmove(buffer, buffer + cut, length - cut);
          carry = length - cut;
          if (progress && !progress(static_cast<double>(done) / static_cast<double>(count)))
            state = State::kCancelled;
          const double perNumber =
              static_cast<double>(fileOffset) / static_cast<double>(std::max<std::size_t>(done, 1));
          chunk = std::clamp(
              static_cast<std::size_t>(perNumber * static_cast<double>(count) / kChunksPerFile),
              options.minChunk, maxChunk);
        }
      }
      team.Sync();
      if (state != State::kGoing) return;
    }
  });
  switch (state) {
    case State::kDone:
      return FastRead::kDone;
    case State::kCancelled:
      return FastRead::kCancelled;
    default:
      return FastRead::kSequentialNeeded;
  }
}

}  // namespace solve
