// Intel HEX: data records and the end record (no address records below 64 KiB), for
// programmers that want it. A file of it opens with ':'.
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

/// The Intel HEX text of `bytes`; it is left without a title, which would cost an address
/// record.
[[nodiscard]] Done write_ihex(std::span<const std::uint8_t> bytes, std::string_view title,
                              const Placement& placement, TextSink& out);

/// The image an Intel HEX file holds (see read_through_library for what is refused).
[[nodiscard]] Result<ReadImage> read_ihex(const ImageFile& file, Strictness strictness);

/// Whether the head's first line (after blank lines) is ':' and hex digits.
[[nodiscard]] bool looks_like_ihex(const FileHead& head);

}  // namespace stf
