#include "stf/pattern_numbers.h"

#include <array>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define STF_WIDE_NUMBERS 1
#endif

namespace stf {
namespace {

// Seven columns' care and ones bits side by side, their two masks read as base-3 digits
// and added: two looks per line.
constexpr std::array<std::uint16_t, 1 << 14> kSevenColumns = [] {
  std::array<std::uint16_t, 128> value{};
  for (std::uint32_t bits = 1; bits < value.size(); ++bits)
    value[bits] = static_cast<std::uint16_t>(3 * value[bits >> 1] + (bits & 1));
  std::array<std::uint16_t, 1 << 14> sums{};
  for (std::uint32_t index = 0; index < sums.size(); ++index)
    sums[index] = static_cast<std::uint16_t>(value[index & 127] + value[index >> 7]);
  return sums;
}();

constexpr std::uint32_t k3To8 = 6561;

#if defined(STF_WIDE_NUMBERS)
// Eight lines at a time, `count` a multiple of eight. Each line's low 32 bits are its
// care and ones masks, four bytes; every nibble becomes its base-3 value by a shuffle,
// the nibbles of a byte are joined (low + 81 high), then the bytes of a mask
// (low + 6561 high), then the two masks.
__attribute__((target("avx2"))) void numbers_wide(const std::uint64_t* lines, std::size_t count,
                                                  std::uint32_t* numbers) {
  const __m256i nibble_values = _mm256_setr_epi8(0, 1, 3, 4, 9, 10, 12, 13, 27, 28, 30, 31, 36,
                                                 37, 39, 40, 0, 1, 3, 4, 9, 10, 12, 13, 27, 28,
                                                 30, 31, 36, 37, 39, 40);
  const __m256i low_nibbles = _mm256_set1_epi8(0x0F);
  const __m256i join_nibbles = _mm256_set1_epi16(81 << 8 | 1);
  const __m256i join_bytes = _mm256_set1_epi32(static_cast<int>(k3To8 << 16 | 1));
  // hadd leaves lines 0 1 4 5 | 2 3 6 7; this puts them in order.
  const __m256i in_order = _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
  for (std::size_t i = 0; i < count; i += 8) {
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lines + i));
    const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lines + i + 4));
    // The masks of lines 0 1 4 5 | 2 3 6 7, the values left behind.
    const __m256i masks = _mm256_castps_si256(_mm256_shuffle_ps(
        _mm256_castsi256_ps(first), _mm256_castsi256_ps(second), 0x88));
    const __m256i low = _mm256_shuffle_epi8(nibble_values, _mm256_and_si256(masks, low_nibbles));
    const __m256i high = _mm256_shuffle_epi8(
        nibble_values, _mm256_and_si256(_mm256_srli_epi16(masks, 4), low_nibbles));
    const __m256i bytes_a = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(low, high), join_nibbles);
    const __m256i bytes_b = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(low, high), join_nibbles);
    const __m256i masks_a = _mm256_madd_epi16(bytes_a, join_bytes);  // care, ones of 0 1 | 2 3
    const __m256i masks_b = _mm256_madd_epi16(bytes_b, join_bytes);  // of 4 5 | 6 7
    const __m256i sums = _mm256_hadd_epi32(masks_a, masks_b);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(numbers + i),
                        _mm256_permutevar8x32_epi32(sums, in_order));
  }
}

bool has_wide_numbers() { return __builtin_cpu_supports("avx2"); }
#else
void numbers_wide(const std::uint64_t*, std::size_t, std::uint32_t*) {}
bool has_wide_numbers() { return false; }
#endif

}  // namespace

std::uint32_t pattern_number(std::uint64_t line) {
  const std::uint32_t care = line & 0xFFFF;
  const std::uint32_t ones = (line >> 16) & 0xFFFF;
  return kSevenColumns[(care & 127) | (ones & 127) << 7] +
         2187u * kSevenColumns[(care >> 7) | (ones >> 7) << 7];
}

void pattern_numbers(const std::uint64_t* lines, std::size_t count, std::uint32_t* numbers,
                     NumberingRoad road) {
  std::size_t done = 0;
  if (road == NumberingRoad::kFastest && has_wide_numbers()) {
    done = count / 8 * 8;
    numbers_wide(lines, done, numbers);
  }
  for (std::size_t i = done; i < count; ++i) numbers[i] = pattern_number(lines[i]);
}

}  // namespace stf
