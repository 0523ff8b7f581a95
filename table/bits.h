// Small sums on bits and digits that both programs do in many places: N bits turned
// round, set bits counted, 3^N, N bits written out, and digits of a base read in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace stf {

/// The low N bits in the opposite order, bit j becoming bit N-1-j: column-ordered masks
/// (bit j for column j+1) as an address (column 1 the most significant bit), and back.
[[nodiscard]] inline std::uint32_t reverse_bits(std::uint32_t bits, int n) {
  if (n == 0) return 0;
  // All 32 turned by swapping halves of ever smaller blocks, then the top N brought down.
  bits = (bits >> 1 & 0x55555555u) | (bits & 0x55555555u) << 1;
  bits = (bits >> 2 & 0x33333333u) | (bits & 0x33333333u) << 2;
  bits = (bits >> 4 & 0x0F0F0F0Fu) | (bits & 0x0F0F0F0Fu) << 4;
  bits = (bits >> 8 & 0x00FF00FFu) | (bits & 0x00FF00FFu) << 8;
  bits = bits >> 16 | bits << 16;
  return bits >> (32 - n);
}

/// Set bits of a word, inline: without a POPCNT instruction in the baseline,
/// std::popcount is a library call, and some callers count on their hottest path.
[[nodiscard]] inline int count_bits(std::uint64_t word) {
  word = word - ((word >> 1) & 0x5555555555555555ULL);
  word = (word & 0x3333333333333333ULL) + ((word >> 2) & 0x3333333333333333ULL);
  word = (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return static_cast<int>((word * 0x0101010101010101ULL) >> 56);
}

/// 3^n: how many patterns N columns of "0", "1" and "X" make.
[[nodiscard]] constexpr std::uint32_t power_of_three(int n) {
  std::uint32_t p = 1;
  while (n-- > 0) p *= 3;
  return p;
}

/// The low `width` bits of a value as "0" and "1", the most significant first.
[[nodiscard]] std::string bits_text(std::uint32_t value, int width);

/// An address of N lines in hex as messages show it: "0x", then a digit per four lines.
[[nodiscard]] std::string hex_address(std::uint32_t address, int n);

/// The value of one digit of `base` (2 to 36, either case past 9), or -1 for any other.
[[nodiscard]] int digit_value(char c, int base);

/// The number that digits of `base` spell, or none when the text is empty, holds any other
/// character, or spells more than fits in 64 bits.
[[nodiscard]] std::optional<std::uint64_t> parse_digits(std::string_view text, int base);

}  // namespace stf
