/*
 * Keeps the two latest matching lines per pattern, which add() fills in file order; finish() then
 * spreads them down to single addresses and returns the older of each pair.
 */
#include "stf/line_beneath.h"

#include "table/bits.h"
#include "table/pattern.h"

namespace stf {

LineBeneath::LineBeneath(int address_line_count)
    : n_(address_line_count),
      first_(power_of_three(address_line_count), 0),
      second_(power_of_three(address_line_count), 0) {}

void LineBeneath::add(const LineBatch& batch) {
  for (std::size_t i = 0; i < batch.count; ++i) {
    const std::uint32_t code = packed_pattern(batch.lines[i]).code(n_);
    // Must come before the next statement, which overwrites the latest line.
    second_[code] = first_[code];
    first_[code] = static_cast<std::uint32_t>(batch.first + static_cast<std::int64_t>(i) + 1);
  }
}

std::vector<std::uint32_t> LineBeneath::finish() {
  const std::uint32_t patterns = power_of_three(n_);
  // Keeps the two largest of both pairs: 5 and 2 merged with 7 and 3 leave 7 and 5.
  auto merge = [this](std::uint32_t into, std::uint32_t from) {
    for (std::uint32_t line : {first_[from], second_[from]}) {
      if (line <= second_[into] || line == first_[into]) continue;
      if (line > first_[into]) {
        second_[into] = first_[into];
        first_[into] = line;
      } else {
        second_[into] = line;
      }
    }
  };
  for (std::uint32_t weight = 1; weight < patterns; weight *= 3)
    for (std::uint32_t base = 0; base < patterns; base += 3 * weight)
      for (std::uint32_t i = 0; i < weight; ++i) {
        // Digit 2 of a code is X: at weight 3, codes 6 to 8 feed 0 to 2 and 3 to 5.
        merge(base + i, base + 2 * weight + i);
        merge(base + weight + i, base + 2 * weight + i);
      }
  const std::uint32_t all = (std::uint32_t{1} << n_) - 1;
  std::vector<std::uint32_t> beneath(std::size_t{1} << n_, 0);
  // Pattern columns run opposite to address bits: of three, 001 lands at address 100.
  for (std::uint32_t c = 0; c <= all; ++c)
    beneath[reverse_bits(c, n_)] = second_[pattern_code(all, c, n_)];
  first_ = {};
  second_ = {};
  return beneath;
}

}  // namespace stf
