// Reading a table's state table lines into its image, the one way both programs do it:
// each run of whole, well-formed lines waiting in the buffer goes to the image at once,
// and every other line is read on its own and handed back, for the program to judge.
#pragma once

#include <sys/types.h>

#include <cstdint>

#include "recordio/text_file.h"
#include "table/image_table.h"
#include "table/state_line.h"

namespace stf {

/// Whether the image takes the sound lines the reader reads.
enum class Taking {
  kSoundLines,  ///< each sound line, in file order: the runs at once, the others one by one
  kNoLines,     ///< none: the table is bad, and the rest is read only for its problems
};

/// The state table lines of an opened table, read past its parameter line into an image
/// that set_address_lines and fill_default have made ready. From a regular file the image
/// only counts the lines it takes (unless a watch is set): resolve reads them again from
/// the file's bytes, newest first, as far as they matter.
class StateLineReader {
 public:
  /// A reader of `input` into `image`, taking lines or not from the start.
  StateLineReader(TextFile& input, ImageTable& image, Taking taking);

  /// Reads on to the next line that is not part of a run and hands it back: a sound line
  /// (the image has taken it, when taking), a bad one, or the end (kMissing, kUnreadable).
  [[nodiscard]] StateLineRead next();

  /// The 0-based number of the line next() handed back last; at the end, how many there are.
  [[nodiscard]] std::int64_t ordinal() const { return ordinal_; }

  /// Whether the image takes the sound lines read from now on.
  void set_taking(Taking taking) { taking_ = taking; }

  /// Applies every line the image took to its entries (resolve_image, or the lines read
  /// again); call once, after the last line. False when the file changed since it was
  /// read, so that its lines cannot be read again.
  [[nodiscard]] bool resolve();

 private:
  [[nodiscard]] bool unchanged() const;
  [[gnu::noinline]] void stop_counting();

  TextFile& input_;
  ImageTable& image_;
  Taking taking_;
  std::int64_t ordinal_ = -1;
  std::uint64_t start_ = 0;  // the file offset of the first line, where lines are counted
  std::uint64_t end_ = 0;    // the file offset just past the last line taken
  off_t size_ = 0;           // the file's size and time of change as reading began
  std::int64_t changed_seconds_ = 0;
  long changed_nanoseconds_ = 0;
  bool gap_ = false;      // a line read since the last one taken was not taken
  bool changed_ = false;  // the file changed before the lines counted were read again
};

}  // namespace stf
