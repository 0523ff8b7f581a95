// `$readmemh` text for a memory of bytes: a comment with the title, the start address,
// then sixteen words a line. It is read back as hex words (stf/format_hex.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "stf/failure.h"
#include "stf/image_format.h"

namespace stf {

/// The `$readmemh` text of `bytes`, its first line a comment holding `title`.
[[nodiscard]] Done write_vmem(std::span<const std::uint8_t> bytes, std::string_view title,
                              const Placement& placement, TextSink& out);

}  // namespace stf
