// Reading the columns of a state table line a block at a time: which condition columns
// hold "X", "1" or "0", and the eight output bits as one word.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace stf {

/// Eight columns as one word, the first column in the lowest byte, on any host.
inline std::uint64_t load_columns(const char* columns) {
  std::uint64_t word;
  std::memcpy(&word, columns, 8);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

/// Per-column flags of sixteen condition columns, bit j for column j+1.
struct ConditionMasks {
  std::uint32_t x = 0;      ///< the column holds "X"
  std::uint32_t one = 0;    ///< the column holds "1"
  std::uint32_t valid = 0;  ///< the column holds "X", "1" or "0"
};

namespace columns_detail {

inline constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
inline constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
inline constexpr std::uint64_t each(std::uint8_t byte) { return 0x0101010101010101ULL * byte; }

// The high bit of each byte that is zero (exact: no carry crosses a byte).
inline std::uint64_t zero_bytes(std::uint64_t word) {
  return ~(((word & kLow7) + kLow7) | word) & kHigh;
}

// Gathers the high bit of byte j into bit j.
inline std::uint32_t byte_mask(std::uint64_t high_bits) {
  return static_cast<std::uint32_t>(((high_bits >> 7) * 0x0102040810204080ULL) >> 56);
}

inline ConditionMasks classify_word(std::uint64_t word) {
  const std::uint64_t digit = word ^ each('0');  // "0" -> 0, "1" -> 1
  const std::uint64_t is_binary = zero_bytes(digit & each(0xFE));
  const std::uint64_t is_x = zero_bytes(word ^ each('X'));
  return {byte_mask(is_x), byte_mask(is_binary & (digit << 7)), byte_mask(is_binary | is_x)};
}

}  // namespace columns_detail

/// Classifies sixteen columns (all readable) a word at a time, on any host.
inline ConditionMasks classify_conditions_portable(const char* columns) {
  const ConditionMasks low = columns_detail::classify_word(load_columns(columns));
  const ConditionMasks high = columns_detail::classify_word(load_columns(columns + 8));
  return {low.x | high.x << 8, low.one | high.one << 8, low.valid | high.valid << 8};
}

#if defined(__SSE2__)
/// Classifies sixteen columns (all readable) with three byte compares.
inline ConditionMasks classify_conditions_sse2(const char* columns) {
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns));
  const __m128i is_x = _mm_cmpeq_epi8(block, _mm_set1_epi8('X'));
  const __m128i is_one = _mm_cmpeq_epi8(block, _mm_set1_epi8('1'));
  const __m128i is_zero = _mm_cmpeq_epi8(block, _mm_set1_epi8('0'));
  const __m128i any = _mm_or_si128(is_x, _mm_or_si128(is_one, is_zero));
  return {static_cast<std::uint32_t>(_mm_movemask_epi8(is_x)),
          static_cast<std::uint32_t>(_mm_movemask_epi8(is_one)),
          static_cast<std::uint32_t>(_mm_movemask_epi8(any))};
}
#endif

/// Classifies sixteen columns (all readable), the fastest way the host offers.
inline ConditionMasks classify_conditions(const char* columns) {
#if defined(__SSE2__)
  return classify_conditions_sse2(columns);
#else
  return classify_conditions_portable(columns);
#endif
}

/// The value of eight "0"/"1" columns, first column most significant; false if any other.
inline bool binary_byte(std::uint64_t groups, std::uint32_t& value) {
  const std::uint64_t bits = groups ^ 0x3030303030303030ULL;
  if ((bits & 0xFEFEFEFEFEFEFEFEULL) != 0) return false;
  // Bit 0 of byte j lands on bit 7-j of the top byte; no two products share a bit.
  value = static_cast<std::uint32_t>((bits * 0x8040201008040201ULL) >> 56);
  return true;
}

}  // namespace stf
