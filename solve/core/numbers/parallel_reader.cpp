#include "solve/core/numbers/parallel_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "solve/core/base/thread_team.h"
#include "solve/core/numbers/number_syntax.h"
#include "solve/core/numbers/short_number.h"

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

// On cache lines of their own: members append to theirs all the time.
struct alignas(64) Piece {
  std::size_t begin = 0, end = 0;
  std::vector<double> values;  // empty for the first piece, which writes directly
  std::size_t count = 0;
  bool failed = false;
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

// Parses [piece.begin, piece.end) of text; stops at the first failure. The
// first piece's place in the output is known, so it goes there directly, at
// most `room` numbers (the rest would never be read); the others are kept
// until the pieces before them are counted.
void ParsePiece(const char* text, Piece& piece, double* direct, std::size_t room) {
  std::vector<double> values = std::move(piece.values);
  values.clear();
  piece.failed = false;
  piece.count = 0;
  if (direct != nullptr) {
    const NumberBlock b = ParseNumberBlock(text, piece.begin, piece.end, direct, room);
    piece.count = b.count;
    piece.failed = b.failed;
  } else {
    // In batches, so the vector grows without a call per number.
    constexpr std::size_t kBatch = 4096;
    std::size_t pos = piece.begin;
    for (;;) {
      values.resize(piece.count + kBatch);
      const NumberBlock b =
          ParseNumberBlock(text, pos, piece.end, values.data() + piece.count, kBatch);
      piece.count += b.count;
      pos = b.pos;
      piece.failed = b.failed;
      if (b.count < kBatch) break;  // failed, or only white space was left
    }
    values.resize(piece.count);
  }
  piece.values = std::move(values);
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
  std::atomic<std::size_t> parseTicket{0}, copyTicket{0};
  std::vector<long> got(members);
  // No chunk is longer than the file needs: a small file gets a small buffer.
  const std::size_t maxChunk = std::max(
      options.minChunk, std::min(options.maxChunk, size == 0 ? options.maxChunk : size + 1));
  // Not cleared: only the bytes that pread fills are ever read, and clearing
  // would touch every page of it at once, which costs more than the parse of
  // a small chunk.
  const std::unique_ptr<char[]> storage(new char[maxChunk + kCarryLimit]);
  char* const buffer = storage.get();
  std::size_t fileOffset = 0, carry = 0, done = 0, chunk = options.minChunk, used = 1;
  enum class State { kGoing, kDone, kSequential, kCancelled } state = State::kGoing;

  team.Run([&](int member) {
    const std::size_t m = static_cast<std::size_t>(member);
    std::vector<std::size_t> starts(pieceCount);
    for (;;) {
      // Everyone reads a slice of the chunk, so the copy from the page cache is parallel too.
      const std::size_t slices = chunk < splitBytes ? 1 : members;
      if (m < slices) {
        const std::size_t first = chunk * m / slices, last = chunk * (m + 1) / slices;
        got[m] = ReadAt(fd, buffer + carry + first, last - first, fileOffset + first);
      }
      team.Sync();
      std::size_t cut = 0, length = 0;
      if (m == 0) {
        std::size_t total = 0;
        bool ended = false;
        for (std::size_t s = 0; s < slices && state == State::kGoing; ++s) {
          const std::size_t want = chunk * (s + 1) / slices - chunk * s / slices;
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
        used = cut < splitBytes ? 1 : pieceCount;
        for (std::size_t p = 0; p < pieceCount; ++p) {
          pieces[p].begin = p == 0 ? 0 : pieces[p - 1].end;
          pieces[p].end =
              p + 1 >= used
                  ? cut
                  : AfterSpace(buffer, std::max(pieces[p].begin, cut * (p + 1) / used), cut);
        }
        fileOffset += total;
        if (ended && state == State::kGoing) chunk = 0;  // marks the last chunk
        parseTicket.store(0);
        copyTicket.store(1);  // the first piece is parsed in place
      }
      team.Sync();
      if (state != State::kGoing) return;
      for (std::size_t p; (p = parseTicket.fetch_add(1)) < pieceCount;)
        ParsePiece(buffer, pieces[p], p == 0 ? out + done : nullptr, count - done);
      team.Sync();
      // The pieces' numbers to their places; beyond `count` nothing is kept.
      for (std::size_t p = 0, at = done; p < pieceCount; at += pieces[p++].count) starts[p] = at;
      for (std::size_t p; (p = copyTicket.fetch_add(1)) < pieceCount;) {
        if (starts[p] < count) {
          const std::size_t take = std::min(count - starts[p], pieces[p].count);
          std::copy_n(pieces[p].values.begin(), take, out + starts[p]);
        }
      }
      team.Sync();
      if (m == 0) {
        for (std::size_t p = 0; p < pieceCount && state == State::kGoing; ++p) {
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
