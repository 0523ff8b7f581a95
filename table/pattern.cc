#include "table/pattern.h"

#include <array>

#include "table/bits.h"

namespace stf {
namespace {

// The base-3 number of seven columns (digit j: 0, 1, or 2 for X), by (care << 7 | ones).
constexpr std::array<std::uint16_t, 1 << 14> kHalfCodes = [] {
  std::array<std::uint16_t, 1 << 14> codes{};
  for (std::uint32_t index = 0; index < codes.size(); ++index) {
    const std::uint32_t care = index >> 7, ones = index & 127;
    std::uint32_t code = 0;
    for (int j = 6; j >= 0; --j) code = code * 3 + ((care >> j) & 1 ? (ones >> j) & 1 : 2);
    codes[index] = static_cast<std::uint16_t>(code);
  }
  return codes;
}();

}  // namespace

std::uint32_t pattern_code(std::uint32_t care, std::uint32_t ones, int n) {
  const std::uint32_t unused = ~((std::uint32_t{1} << n) - 1);
  care |= unused;  // columns past N count as "0": digit 0, nothing added
  ones &= ~unused;
  const std::uint32_t low = (care & 127) << 7 | (ones & 127);
  const std::uint32_t high = ((care >> 7) & 127) << 7 | ((ones >> 7) & 127);
  return kHalfCodes[low] + 2187u * kHalfCodes[high];
}

bool Pattern::matches(std::uint32_t address, int n) const {
  return (reverse_bits(address, n) & care) == ones;
}

std::uint32_t Pattern::code(int n) const { return pattern_code(care, ones, n); }

std::string Pattern::text(int n) const {
  std::string columns;
  for (int j = 0; j < n; ++j) columns += (care >> j) & 1 ? ((ones >> j) & 1 ? '1' : '0') : 'X';
  return columns;
}

}  // namespace stf
