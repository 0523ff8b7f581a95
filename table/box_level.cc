#include "table/box_level.h"

#include <algorithm>
#include <array>

namespace stf {
namespace {

// Per k from 0 to 6, a bit at the start of every 2^k indices.
constexpr std::array<std::uint64_t, 7> kEvery = {
    ~std::uint64_t{0},     0x5555555555555555u, 0x1111111111111111u, 0x0101010101010101u,
    0x0001000100010001u, 0x0000000100000001u, 1};

}  // namespace

void BoxLevel::set_up(std::uint64_t fixed_indices, std::span<const std::uint64_t> box_ranges,
                      int shift, int width) {
  ready = true;
  fixed = fixed_indices;
  for (std::size_t r = 0; r < box_ranges.size(); ++r) {
    const BoxRange range = unpacked_range(box_ranges[r]);
    const int first = std::max<int>(range.low, shift),
              end = std::min<int>(range.low + range.width, shift + width);
    if (first >= end) continue;
    const std::uint32_t digits = (std::uint32_t{1} << (end - first)) - 1;
    const int down = first - range.low;
    portions[count++] = {std::uint32_t{1} << r, first - shift, end - shift, digits,
                         range.from >> down & digits, range.to >> down & digits};
    ranges |= std::uint32_t{1} << r;
  }
}

// A range's allowed digits are a block of indices inside each period of its lines, the
// same block in every period.
std::uint64_t BoxLevel::allowed_by(std::uint32_t low, std::uint32_t high) {
  low &= ranges;
  high &= ranges;
  const std::uint64_t asked = std::uint64_t{high} << 32 | low;
  if (asked == key) return mask;
  key = asked;
  mask = fixed;
  for (int k = 0; k < count; ++k) {
    const Portion& p = portions[k];
    if (((low | high) & p.range) == 0) continue;
    const std::uint32_t a = low & p.range ? p.from : 0, b = high & p.range ? p.to : p.digits;
    const std::uint64_t below = (std::uint64_t{1} << p.offset) - 1;
    mask &= ((~std::uint64_t{0} >> (63 - (std::uint64_t{b} << p.offset | below))) &
             (~std::uint64_t{0} << (std::uint64_t{a} << p.offset))) *
            kEvery[static_cast<std::size_t>(p.period)];
  }
  return mask;
}

}  // namespace stf
