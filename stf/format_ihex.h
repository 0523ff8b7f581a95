// Intel HEX: data records and the end record (no address records below 64 KiB), for
// programmers that want it. A file of it opens with ':'.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "stf/failure.h"
#include "stf/image_file.h"

namespace stf {

/// The Intel HEX text of `bytes`; it is left without a title, which would cost an address
/// record.
[[nodiscard]] Result<std::string> write_ihex(const std::vector<std::uint8_t>& bytes,
                                             std::string_view title);

/// The bytes an Intel HEX file holds; addresses it leaves out hold `fill`.
[[nodiscard]] Result<std::vector<std::uint8_t>> read_ihex(const ImageFile& file, std::uint8_t fill);

/// Whether the head opens with ':' (after blank lines).
[[nodiscard]] bool looks_like_ihex(const FileHead& head);

}  // namespace stf
