// The coefficient (COE) file that FPGA memory generators take: a `;` comment with the
// title, the radix, then the vector of values, comma-separated, ending in `;`.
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

/// The COE text of `bytes`, in radix 16, sixteen values a line, `title` in its opening
/// comment.
[[nodiscard]] Done write_coe(std::span<const std::uint8_t> bytes, std::string_view title,
                             const Placement& placement, TextSink& out);

/// The image a COE file holds, from address 0: `memory_initialization_radix=2|10|16;`,
/// then `memory_initialization_vector=` and the values, between commas, blanks and line
/// ends, up to `;`. A `;` ends a statement; where none is open, it starts a comment to
/// the end of the line. Refused: another keyword, a radix given twice or
/// after the vector, no radix before it, a value not in the radix or past a byte, two
/// commas with no value between, anything after the vector, a vector without its `;`.
[[nodiscard]] Result<ReadImage> read_coe(const ImageFile& file, Strictness strictness);

/// Whether a line of the head opens with memory_initialization_radix or _vector, in any
/// case.
[[nodiscard]] bool looks_like_coe(const FileHead& head);

}  // namespace stf
