// Motorola S-records (S19): a header record with the title, the data, the count, and the
// record that carries the start address. A file of them opens with 'S' and a digit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "stf/failure.h"
#include "stf/image_file.h"

namespace stf {

/// The S-record text of `bytes`, its header record holding `title`.
[[nodiscard]] Result<std::string> write_srec(const std::vector<std::uint8_t>& bytes,
                                             std::string_view title);

/// The bytes an S-record file holds; addresses it leaves out hold `fill`.
[[nodiscard]] Result<std::vector<std::uint8_t>> read_srec(const ImageFile& file, std::uint8_t fill);

/// Whether the head opens with 'S' and a digit (after blank lines).
[[nodiscard]] bool looks_like_srec(const FileHead& head);

}  // namespace stf
