// Text files known by a file number while open. The table of open files is
// this object (one per owner, no global); every failure comes back as a
// Status naming the path and the reason.
//
//   velna::TextFiles files;
//   files.OpenForWriting("MatrixB.txt", 1);
//   files.WriteLine(1, "5.00E+00");          // adds CR LF
//   files.CloseFile(1);
//   files.OpenForReading("MatrixB.txt", 1);
//   std::string field;
//   files.ReadField(1, field);               // "5.00E+00"
//   files.CloseFile(1);
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <string_view>

#include "workbench/engine/status.h"

namespace velna {

class TextFiles {
 public:
  TextFiles() = default;
  TextFiles(const TextFiles&) = delete;
  TextFiles& operator=(const TextFiles&) = delete;
  ~TextFiles();  // closes whatever is still open

  // Creates or empties `path`. The number must be 1..255 and not in use.
  Status OpenForWriting(const std::string& path, int number);
  // Needs an existing regular file of at most `maxBytes` bytes; its content
  // is read at once. A pipe, a device or a folder is refused without waiting.
  Status OpenForReading(const std::string& path, int number,
                        std::size_t maxBytes = static_cast<std::size_t>(-1));
  // Flushes (for writing) and releases the number; error if not open or the
  // final write fails.
  Status CloseFile(int number);
  bool IsOpen(int number) const { return files_.count(number) != 0; }

  // One byte per character.
  Status WriteText(int number, std::string_view text);
  // The text, then CR LF (13, 10).
  Status WriteLine(int number, std::string_view text);

  // Skips leading blanks and returns the text up to the next comma or line
  // end (CR LF, CR or LF), consuming the separator. A line end at the start
  // gives an empty field. Error when nothing is left to read.
  Status ReadField(int number, std::string& field);
  // Everything not yet read (right after opening: the whole file), byte for
  // byte; the file is then at its end.
  Status ReadWholeFile(int number, std::string& content);

 private:
  struct OpenFile {
    std::string path;
    std::FILE* out = nullptr;  // set when open for writing
    std::string content;       // the whole file when open for reading
    std::size_t pos = 0;
  };
  Status Find(int number, bool forWriting, OpenFile*& file);

  std::map<int, OpenFile> files_;
};

// The field rule of ReadField on text in memory: from `pos`, skip blanks,
// take the text up to a comma or line end and step past it. False (nothing
// taken) when `pos` is already at the end.
bool NextField(std::string_view content, std::size_t& pos, std::string& field);

// Writes `bytes` to `path` through a temporary file with a short name in the
// same folder, synced and renamed over `path` only once fully written; the
// folder is synced after the rename, and a failure leaves any previous file
// untouched. A symbolic link is followed, so the file it points to is replaced;
// an existing file keeps its mode (and its owner where the process may set it).
// Refused, with the reason: a file the user may not write (or with no write bit
// at all, even for root) and anything that is not a regular file.
Status ReplaceFileAtomically(const std::string& path, std::string_view bytes);

// The same temporary, sync and rename for a file the program owns: whatever
// is at `path` (a symbolic link included) is replaced by a new regular file,
// not written through.
Status ReplaceOwnFile(const std::string& path, std::string_view bytes);

}  // namespace velna
