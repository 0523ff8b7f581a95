// The memory initialization file of FPGA tools: a title comment, the depth and width,
// then the values between CONTENT BEGIN and END.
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

/// The memory initialization file of `bytes`, with `title` in its opening comment.
[[nodiscard]] Done write_mif(std::span<const std::uint8_t> bytes, std::string_view title,
                             const Placement& placement, TextSink& out);

/// The image a memory initialization file holds, DEPTH addresses long: `a : v v ...;`
/// and `[a..b] : v;` entries in the radixes named, `--` and `% %` comments. Refused: a
/// WIDTH other than 8, a value wider than it, an address past DEPTH, an address given two
/// values, anything the file's grammar has no place for.
[[nodiscard]] Result<ReadImage> read_mif(const ImageFile& file, Strictness strictness);

/// Whether a line of the head opens with DEPTH, WIDTH, ADDRESS_RADIX, DATA_RADIX or
/// CONTENT, in any case.
[[nodiscard]] bool looks_like_mif(const FileHead& head);

}  // namespace stf
