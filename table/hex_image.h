// The text form of an image that the console compiler writes and that `stf build`
// writes as its "hex" format: sixteen values to a line as upper-case hex pairs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "table/image_table.h"

namespace stf {

/// Two upper-case hex digits, high digit first.
using HexPair = std::array<char, 2>;

/// Values on one line of the hex image.
inline constexpr std::int32_t kValuesPerHexLine = 16;

/// Characters of one line of the hex image, without its line end.
inline constexpr std::size_t kHexLineColumns = 3 * kValuesPerHexLine - 1;

/// The value as two upper-case hex digits.
[[nodiscard]] HexPair hex_pair(std::uint8_t value);

/// The line of the image that starts at `first_address`: its sixteen values, one blank apart.
[[nodiscard]] std::string_view hex_image_line(const ImageTable& image, std::int32_t first_address,
                                              std::array<char, kHexLineColumns>& line);

}  // namespace stf
