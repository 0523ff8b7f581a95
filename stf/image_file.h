// What every image format's reader shares: the file to read, named as the user typed it,
// its first bytes (for telling the formats apart), its lines one at a time, the image
// being gathered with a bit per address for whether the file gives it, and the problems
// found, each with its line: a refusal when reading strictly, a warning when not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "recordio/descriptor.h"
#include "stf/failure.h"

namespace stf {

/// The largest image read: larger than any byte-wide memory chip.
inline constexpr std::size_t kLargestImage = std::size_t{16} << 20;

/// The most bytes looked at to tell a file's format.
inline constexpr std::size_t kHeadSize = 4096;

/// The longest line a text image may have.
inline constexpr std::size_t kLongestLine = std::size_t{1} << 20;

/// The most warnings a lenient reading keeps; the rest are counted.
inline constexpr std::size_t kWarningsKept = 100;

/// A file to read: the path it is opened by (for standard input, a copy under /proc), and
/// the name every message gives it.
struct ImageFile {
  std::string path;  ///< what is opened
  std::string name;  ///< what the user calls it: the path typed, or "<stdin>"
  /// Of Intel HEX and S-records, which place bytes at a CPU's addresses: the address read
  /// as 0, the ones below it passed over, so that a window above 16M can be read. The
  /// readers of the other formats read the file whole.
  std::uint32_t base = 0;
};

/// Whether a reader refuses a file at its first problem, or reads what it can and keeps
/// each problem as a warning.
enum class Strictness { kStrict, kLenient };

/// Whether a file's first bytes are the whole file.
enum class HeadEnd { kWholeFile, kCut };

/// A file's first bytes, as the formats' tests look at them.
struct FileHead {
  std::string_view bytes;  ///< up to kHeadSize bytes, as read
  std::string_view text;   ///< the same without a byte-order mark, leading blanks, CRs and LFs
  HeadEnd end;             ///< whether the file goes on past them
};

/// The head of a file whose first bytes are `bytes` (at most kHeadSize of them).
[[nodiscard]] FileHead head_of(std::string_view bytes);

/// Whether the head's first line is `mark` and then only hex digits, at least `shortest`
/// characters in all, and ends inside the head: the look of a file of records.
[[nodiscard]] bool first_line_is_records(const FileHead& head, std::string_view mark,
                                         std::size_t shortest);

/// The file's first kHeadSize bytes (fewer when it is shorter); "NAME: reason" when it
/// cannot be opened or read.
[[nodiscard]] Result<std::string> read_head(const ImageFile& file);

/// A file's lines, one at a time, read a block at a time.
class LineReader {
 public:
  /// A reader of the file; "NAME: reason" when it cannot be opened.
  [[nodiscard]] static Result<LineReader> open(const ImageFile& file);

  /// The next line, without its LF and a CR before it, a UTF-8 byte-order mark at the
  /// file's start, or Ctrl-Z bytes that end the file: true, or false past the last line.
  /// "NAME:LINE: the line is longer than 1M characters", or "NAME: reason" when a read fails.
  [[nodiscard]] Result<bool> next(std::string_view& line);

  /// The number of the line `next` gave last, from 1.
  [[nodiscard]] std::size_t line_number() const { return line_number_; }

 private:
  LineReader(Descriptor fd, std::string name) : fd_(std::move(fd)), name_(std::move(name)) {}
  Descriptor fd_;
  std::string name_;
  std::string buffer_;
  std::size_t start_ = 0;    // of the next line in the buffer
  std::size_t scanned_ = 0;  // where the search for its LF goes on
  bool at_end_ = false;      // the file has no more to read
  std::size_t line_number_ = 0;
};

/// Where a reader tells the problems it finds, each at its line: reading strictly, the
/// one at the earliest line is the refusal; reading leniently, each is kept as a warning,
/// in the order of the lines, and the reading goes on.
class Problems {
 public:
  /// Problems of `file`, read as `strictness` says.
  Problems(const ImageFile& file, Strictness strictness)
      : name_(file.name), strictness_(strictness) {}

  /// Tells of a problem at `line` (0: of the whole file): true when the reading goes on,
  /// false when it stops (the refusal is kept, unless one at an earlier line is).
  [[nodiscard]] bool note(std::size_t line, std::string_view reason);

  /// Whether a strict reading has found its refusal.
  [[nodiscard]] bool refused() const { return refused_; }

  /// The refusal: "NAME:LINE: reason".
  [[nodiscard]] const Failure& refusal() const { return refusal_; }

  /// The warnings kept ("NAME:LINE: warning: reason"), with a count of the others last.
  [[nodiscard]] std::vector<std::string> warnings() const;

 private:
  std::string name_;
  Strictness strictness_;
  Failure refusal_;
  bool refused_ = false;
  std::size_t refusal_line_ = 0;
  std::vector<std::pair<std::size_t, std::string>> warnings_;  // with their lines
  std::size_t warnings_not_kept_ = 0;
};

/// An image being read: the bytes, and a bit per address for whether the file gives it.
class ImageBuilder {
 public:
  /// What giving an address a value did.
  enum class Put {
    kNew,       ///< the address had no value yet
    kSame,      ///< it had the same value
    kConflict,  ///< it had another value, which it keeps
    kTooFar,    ///< the address is past kLargestImage
  };

  /// Gives `address` the value, unless it has another one already.
  [[nodiscard]] Put put(std::size_t address, std::uint8_t value);

  /// The value an address was given; only for one given.
  [[nodiscard]] std::uint8_t at(std::size_t address) const { return bytes_[address]; }

  /// Makes the image `size` addresses long (at most kLargestImage), the new ones not given.
  void extend(std::size_t size);

  /// The bytes, address 0 first; 0 where no value is given.
  [[nodiscard]] std::vector<std::uint8_t> take_bytes() { return std::move(bytes_); }

  /// Whether the file gives each address.
  [[nodiscard]] std::vector<bool> take_present() { return std::move(present_); }

 private:
  std::vector<std::uint8_t> bytes_;
  std::vector<bool> present_;
};

/// The refusal of a file at a line (0: of the whole file), shown as it is, the way editors
/// find it: "NAME:LINE: reason".
[[nodiscard]] Failure refused(std::string_view name, std::size_t line, std::string_view reason);

/// "0x1F": an address or a value in hex, at least two digits.
[[nodiscard]] std::string hex_number(std::size_t value);

/// The reason a conflicting value is refused: "address 0x10 is given 0x02 here but 0x01
/// before".
[[nodiscard]] std::string conflict_reason(std::size_t address, std::uint8_t earlier,
                                          std::uint8_t value);

/// The reason an address past the largest image is refused.
[[nodiscard]] std::string too_far_reason(std::size_t address);

}  // namespace stf
