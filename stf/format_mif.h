// The memory initialization file of FPGA tools: a title comment, the depth and width,
// then the values between CONTENT BEGIN and END.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "stf/failure.h"
#include "stf/image_file.h"

namespace stf {

/// The memory initialization file of `bytes`, with `title` in its opening comment.
[[nodiscard]] Result<std::string> write_mif(const std::vector<std::uint8_t>& bytes,
                                            std::string_view title);

/// The bytes a memory initialization file holds; addresses it leaves out hold `fill`.
[[nodiscard]] Result<std::vector<std::uint8_t>> read_mif(const ImageFile& file, std::uint8_t fill);

/// Whether "CONTENT BEGIN" is anywhere in the head.
[[nodiscard]] bool looks_like_mif(const FileHead& head);

}  // namespace stf
