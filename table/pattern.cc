#include "table/pattern.h"

#include <array>

#include "table/bits.h"

namespace stf {
namespace {

// The sum of 3^j over the set bits j of seven columns: 256 bytes, which stay in the
// cache beside a million lines streaming past (a table by care and ones took 32 KiB).
constexpr std::array<std::uint16_t, 128> kPowerSums = [] {
  std::array<std::uint16_t, 128> sums{};
  for (std::uint32_t bits = 0; bits < sums.size(); ++bits) {
    std::uint32_t sum = 0, power = 1;
    for (int j = 0; j < 7; ++j, power *= 3) sum += (bits >> j) & 1 ? power : 0;
    sums[bits] = static_cast<std::uint16_t>(sum);
  }
  return sums;
}();

// The sum of 3^j over the set bits j of fourteen columns.
std::uint32_t power_sum(std::uint32_t bits) {
  return kPowerSums[bits & 127] + 2187u * kPowerSums[(bits >> 7) & 127];
}

}  // namespace

std::uint32_t pattern_code(std::uint32_t care, std::uint32_t ones, int n) {
  // Digit 1 for each "1", 2 for each "X" among the N columns; columns past N count as "0".
  const std::uint32_t used = (std::uint32_t{1} << n) - 1;
  return power_sum(ones & care & used) + 2 * (power_sum(used) - power_sum(care & used));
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
