// The `v2.0 raw` text that Logisim and Digital load into a ROM: that first line, then
// values in hex between blanks and line ends, `COUNT*VALUE` (the count in decimal) for a
// run, and `#` comments to the line's end.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "stf/failure.h"
#include "stf/image_file.h"
#include "stf/image_format.h"

namespace stf {

/// The `v2.0 raw` text of `bytes`, sixteen words a line, a run of three or more written
/// as `COUNT*VALUE`; it has no room for a title.
[[nodiscard]] Done write_logisim(std::span<const std::uint8_t> bytes, std::string_view title,
                                 const Placement& placement, TextSink& out);

/// The image a `v2.0 raw` file holds, every value at the next address from 0. Refused: a
/// first line other than `v2.0 raw`, a value that is not hex or is past FF, a count that is
/// not decimal or is 0, an address past the largest image.
[[nodiscard]] Result<ReadImage> read_logisim(const ImageFile& file, Strictness strictness);

/// Whether the head's first line is `v2.0 raw`.
[[nodiscard]] bool looks_like_logisim(const FileHead& head);

}  // namespace stf
