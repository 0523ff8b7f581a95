// The text form of an image that the console compiler writes and that `stf build`
// writes as its "hex" format: sixteen values to a line as upper-case hex pairs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace stf {

/// Two upper-case hex digits, high digit first.
using HexPair = std::array<char, 2>;

/// Values on one line of the hex image.
inline constexpr std::int32_t kValuesPerHexLine = 16;

/// Characters of one line of the hex image, without its line end.
inline constexpr std::size_t kHexLineColumns = 3 * kValuesPerHexLine - 1;

/// The value as two upper-case hex digits.
[[nodiscard]] HexPair hex_pair(std::uint8_t value);

/// One line of the hex image: `count` values (at most sixteen) one blank apart.
[[nodiscard]] std::string_view hex_image_line(const std::uint8_t* values, std::size_t count,
                                              std::array<char, kHexLineColumns>& line);

}  // namespace stf
