// What every image format's reader shares: the file to read, named as the user typed it,
// its first bytes (for telling the formats apart) or its whole text, and the largest
// image any format reads.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "stf/failure.h"

namespace stf {

/// The largest image read: larger than any byte-wide memory chip.
inline constexpr std::size_t kLargestImage = std::size_t{16} << 20;

/// The most bytes looked at to tell a file's format.
inline constexpr std::size_t kHeadSize = 4096;

/// A file to read: the path it is opened by (for standard input, a copy under /proc), and
/// the name every message gives it.
struct ImageFile {
  std::string path;  ///< what is opened
  std::string name;  ///< what the user calls it: the path typed, or "<stdin>"
};

/// Whether a file's first bytes are the whole file.
enum class HeadEnd { kWholeFile, kCut };

/// A file's first bytes, as the formats' tests look at them.
struct FileHead {
  std::string_view bytes;  ///< up to kHeadSize bytes, as read
  std::string_view text;   ///< the same without leading blanks, CRs and LFs
  HeadEnd end;             ///< whether the file goes on past them
};

/// The head of a file whose first bytes are `bytes` (at most kHeadSize of them).
[[nodiscard]] FileHead head_of(std::string_view bytes);

/// The file's first kHeadSize bytes (fewer when it is shorter); "NAME: reason" when it
/// cannot be opened or read.
[[nodiscard]] Result<std::string> read_head(const ImageFile& file);

/// The whole file, up to a little past 4 * kLargestImage bytes (more than any image's text
/// takes); "NAME: reason" when it cannot be opened or read.
[[nodiscard]] Result<std::string> read_whole(const ImageFile& file);

/// "NAME: the image is larger than 16M", for a file whose addresses pass kLargestImage.
[[nodiscard]] Failure too_large(const ImageFile& file);

}  // namespace stf
