#include "table/hex_image.h"

namespace stf {

HexPair hex_pair(std::uint8_t value) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[value >> 4], kDigits[value & 15]};
}

std::string_view hex_image_line(const ImageTable& image, std::int32_t first_address,
                                std::array<char, kHexLineColumns>& line) {
  for (std::int32_t i = 0; i < kValuesPerHexLine; ++i) {
    const HexPair pair = hex_pair(image.values[static_cast<std::size_t>(first_address + i)]);
    line[3 * i] = pair[0];
    line[3 * i + 1] = pair[1];
    if (i + 1 < kValuesPerHexLine) line[3 * i + 2] = ' ';
  }
  return std::string_view(line.data(), line.size());
}

}  // namespace stf
