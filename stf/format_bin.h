// Raw binary: the image's bytes as they are, address 0 first, as a programmer burns them
// and reads a chip back. Any file can be read as one.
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

/// The bytes themselves; binary has no room for a title.
[[nodiscard]] Done write_bin(std::span<const std::uint8_t> bytes, std::string_view title,
                             const Placement& placement, TextSink& out);

/// The file's bytes, every address given; refused past the largest image. There is
/// nothing to be lenient about.
[[nodiscard]] Result<ReadImage> read_bin(const ImageFile& file, Strictness strictness);

}  // namespace stf
