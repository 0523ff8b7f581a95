// The state table lines of a regular file read again from its end, newest first, into
// the image: the forward reading only counted and checked them, so no batch holds them,
// and the newest few thousand lines of a large table most often decide every address.
#pragma once

#include <cstdint>

#include "table/image_table.h"

namespace stf {

/// Applies the `count` state table lines that bytes [start, end) of the regular file `fd`
/// hold, numbered 0 to count - 1, to the image as the batch would have (the line ends
/// and the filler at the file's end read as the forward reading reads them); false when
/// those bytes no longer hold `count` sound lines, or cannot be read.
[[nodiscard]] bool apply_lines_from_end(ImageTable& image, int fd, std::uint64_t start,
                                        std::uint64_t end, std::int64_t count);

}  // namespace stf
