#include "table/exact_run_avx2.h"

#include <array>

#include "table/pattern.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define STF_WIDE_ROAD 1
#endif

namespace stf::state_line_detail {

#if defined(STF_WIDE_ROAD)
namespace {

// The eight output columns come out first column lowest; the value has it highest.
constexpr std::array<std::uint8_t, 256> kReversed = [] {
  std::array<std::uint8_t, 256> reversed{};
  for (int v = 0; v < 256; ++v)
    for (int b = 0; b < 8; ++b)
      if ((v >> b) & 1) reversed[v] |= static_cast<std::uint8_t>(0x80 >> b);
  return reversed;
}();

// Per byte of the 32 from a line's start, what it must be: (byte & mask) == expected,
// turned round where `inverted` (the column after the conditions: anything but a line
// end, which 0x08 to 0x0F covers), or "X" where `x_allowed`. Bytes past the line are
// masked to nothing and pass.
struct Template {
  alignas(32) std::uint8_t mask[32];
  alignas(32) std::uint8_t expected[32];
  alignas(32) std::uint8_t inverted[32];
  alignas(32) std::uint8_t x_allowed[32];
};

Template make_template(int n, bool crlf) {
  Template t{};
  for (int p = 0; p < 32; ++p) {
    std::uint8_t mask = 0, expected = 0, inverted = 0, x_allowed = 0;
    if (p < n) {  // a condition: "0", "1" or "X"
      mask = 0xFE;
      expected = '0';
      x_allowed = 0xFF;
    } else if (p == n) {
      mask = 0xF8;
      expected = 0x08;
      inverted = 0xFF;
    } else if (p <= n + 8) {  // an output bit: "0" or "1"
      mask = 0xFE;
      expected = '0';
    } else if (p == n + 9) {
      mask = 0xFF;
      expected = crlf ? '\r' : '\n';
    } else if (p == n + 10 && crlf) {
      mask = 0xFF;
      expected = '\n';
    }
    t.mask[p] = mask;
    t.expected[p] = expected;
    t.inverted[p] = inverted;
    t.x_allowed[p] = x_allowed;
  }
  return t;
}

// Per byte of the line at `at`, all ones where it fits the template.
__attribute__((target("avx2"), always_inline)) inline __m256i sound_line(
    const char* at, __m256i mask, __m256i expected, __m256i inverted, __m256i x_allowed) {
  const __m256i line = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  const __m256i fits =
      _mm256_xor_si256(_mm256_cmpeq_epi8(_mm256_and_si256(line, mask), expected), inverted);
  return _mm256_or_si256(
      fits, _mm256_and_si256(_mm256_cmpeq_epi8(line, _mm256_set1_epi8('X')), x_allowed));
}

// Cuts into `packed` where kCut; else only checks and counts.
template <bool kCut>
__attribute__((target("avx2"))) std::size_t wide_run(const char* at, const char* end,
                                                     int address_line_count, bool crlf,
                                                     std::uint64_t* packed, std::size_t room) {
  const int n = address_line_count;
  const std::uint32_t used = (std::uint32_t{1} << n) - 1;
  const std::size_t step = static_cast<std::size_t>(n) + (crlf ? 11 : 10);
  const Template t = make_template(n, crlf);
  const __m256i mask = _mm256_load_si256(reinterpret_cast<const __m256i*>(t.mask));
  const __m256i expected = _mm256_load_si256(reinterpret_cast<const __m256i*>(t.expected));
  const __m256i inverted = _mm256_load_si256(reinterpret_cast<const __m256i*>(t.inverted));
  const __m256i x_allowed = _mm256_load_si256(reinterpret_cast<const __m256i*>(t.x_allowed));
  const __m256i x = _mm256_set1_epi8('X');
  std::size_t count = 0;
  if constexpr (!kCut) {
    // Lines only checked go four to a test: their verdicts are one.
    while (room - count >= 4 && end - at >= static_cast<std::ptrdiff_t>(3 * step + 32)) {
      const __m256i sound = _mm256_and_si256(
          _mm256_and_si256(sound_line(at, mask, expected, inverted, x_allowed),
                           sound_line(at + step, mask, expected, inverted, x_allowed)),
          _mm256_and_si256(sound_line(at + 2 * step, mask, expected, inverted, x_allowed),
                           sound_line(at + 3 * step, mask, expected, inverted, x_allowed)));
      if (_mm256_movemask_epi8(sound) != -1) break;  // the lines one at a time, below
      count += 4;
      at += 4 * step;
    }
  }
  while (count < room && end - at >= 32) {
    const __m256i line = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i is_x = _mm256_cmpeq_epi8(line, x);
    const __m256i fits =
        _mm256_xor_si256(_mm256_cmpeq_epi8(_mm256_and_si256(line, mask), expected), inverted);
    const __m256i sound = _mm256_or_si256(fits, _mm256_and_si256(is_x, x_allowed));
    if (_mm256_movemask_epi8(sound) != -1) break;
    if constexpr (kCut) {
      // Bit 0 of each byte, which tells "1" from "0" (and is 0 in "X"), moved to its top.
      const auto low_bits =
          static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_slli_epi64(line, 7)));
      const auto xs = static_cast<std::uint32_t>(_mm256_movemask_epi8(is_x));
      packed[count] =
          packed_line(~xs & used, low_bits & used, kReversed[(low_bits >> (n + 1)) & 0xFF]);
    }
    ++count;
    at += step;
  }
  return count;
}

}  // namespace

bool has_wide_road() { return __builtin_cpu_supports("avx2"); }

std::size_t cut_wide(const char* at, const char* end, int address_line_count, bool crlf,
                     std::uint64_t* packed, std::size_t room) {
  return wide_run<true>(at, end, address_line_count, crlf, packed, room);
}

std::size_t count_wide(const char* at, const char* end, int address_line_count, bool crlf,
                       std::size_t room) {
  return wide_run<false>(at, end, address_line_count, crlf, nullptr, room);
}

#else

bool has_wide_road() { return false; }

std::size_t cut_wide(const char*, const char*, int, bool, std::uint64_t*, std::size_t) { return 0; }

std::size_t count_wide(const char*, const char*, int, bool, std::size_t) { return 0; }

#endif

}  // namespace stf::state_line_detail
