/*
 * Spells bytes as hex digits in the caller's array, which must outlive the returned view.
 */
#include "table/hex_image.h"

namespace stf {

HexPair hex_pair(std::uint8_t value) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[value >> 4], kDigits[value & 15]};
}

std::string_view hex_image_line(const std::uint8_t* values, std::size_t count,
                                std::array<char, kHexLineColumns>& line) {
  for (std::size_t i = 0; i < count; ++i) {
    const HexPair pair = hex_pair(values[i]);
    line[3 * i] = pair[0];
    line[3 * i + 1] = pair[1];
    // After a sixteenth value the blank would land at index 47, past the array.
    if (i + 1 < count) line[3 * i + 2] = ' ';
  }
  // With no values, 3 * 0 - 1 would wrap to a huge length.
  return std::string_view(line.data(), count == 0 ? 0 : 3 * count - 1);
}

}  // namespace stf
