// Motorola S-records (S19): a header record with the title, the data, the count, and the
// record that carries the start address. A file of them opens with 'S' and a digit.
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

/// The S-record text of `bytes`, its header record holding `title`.
[[nodiscard]] Done write_srec(std::span<const std::uint8_t> bytes, std::string_view title,
                              const Placement& placement, TextSink& out);

/// The image an S-record file holds (see read_through_library for what is refused); the
/// end record is S7, S8 or S9, or a count record (S5, S6) last.
[[nodiscard]] Result<ReadImage> read_srec(const ImageFile& file, Strictness strictness);

/// Whether the head's first line (after blank lines) is 'S', a digit and hex digits.
[[nodiscard]] bool looks_like_srec(const FileHead& head);

}  // namespace stf
