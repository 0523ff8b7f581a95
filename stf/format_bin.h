// Raw binary: the image's bytes as they are, address 0 first, as a programmer burns them
// and reads a chip back. Any file can be read as one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "stf/failure.h"
#include "stf/image_file.h"

namespace stf {

/// The bytes themselves; binary has no room for a title.
[[nodiscard]] Result<std::string> write_bin(const std::vector<std::uint8_t>& bytes,
                                            std::string_view title);

/// The file's bytes (`fill` is never needed: a binary file leaves no address out).
[[nodiscard]] Result<std::vector<std::uint8_t>> read_bin(const ImageFile& file, std::uint8_t fill);

}  // namespace stf
