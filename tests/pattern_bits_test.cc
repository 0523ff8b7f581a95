// The pattern type and the bit and digit helpers both programs share: a pattern matches
// what the literal rule matches and writes the columns it was made from; bits turn round,
// are counted and written out; digits are read in their base and no other.
#include <bit>
#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "table/bits.h"
#include "table/pattern.h"
#include "tests/literal_rule.h"

namespace stf {
namespace {

// The columns of a pattern number (digit j: 0, 1 or 2 for X, for column j+1).
std::string columns_of(std::uint32_t code, int n) {
  std::string columns;
  for (int c = 0; c < n; ++c, code /= 3) columns += "01X"[code % 3];
  return columns;
}

// The pattern those columns are, read straight from the characters.
Pattern pattern_of(const std::string& columns) {
  Pattern pattern;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    if (columns[c] != 'X') pattern.care |= 1u << c;
    if (columns[c] == '1') pattern.ones |= 1u << c;
  }
  return pattern;
}

// Every pattern of N = 4 to 6 columns against every address, and random ones of 14.
TEST(Pattern, MatchesWhatTheLiteralRuleMatchesAndWritesItsColumns) {
  for (int n = 4; n <= 6; ++n) {
    for (std::uint32_t code = 0; code < power_of_three(n); ++code) {
      const std::string columns = columns_of(code, n);
      const Pattern pattern = pattern_of(columns);
      ASSERT_EQ(pattern.text(n), columns);
      ASSERT_EQ(pattern.code(n), code) << columns;
      for (std::uint32_t a = 0; a < (1u << n); ++a)
        ASSERT_EQ(pattern.matches(a, n), literal_match(columns, n, a)) << columns << " " << a;
    }
  }
  std::mt19937 random(14);
  for (int k = 0; k < 200; ++k) {
    const std::string columns = columns_of(random() % power_of_three(14), 14);
    const Pattern pattern = pattern_of(columns);
    ASSERT_EQ(pattern.text(14), columns);
    for (std::uint32_t a = random() % 97; a < (1u << 14); a += 97)
      ASSERT_EQ(pattern.matches(a, 14), literal_match(columns, 14, a)) << columns << " " << a;
  }
}

// The packed form gives back the pattern and the value it was made of.
TEST(Pattern, PackedLineKeepsPatternAndValue) {
  const Pattern pattern = pattern_of("1X0X10X1X0X1X1");
  const std::uint64_t packed = packed_line(pattern.care, pattern.ones, 0xA5);
  EXPECT_EQ(packed_pattern(packed), pattern);
  EXPECT_EQ(packed_output(packed), 0xA5);
}

TEST(Bits, ReverseCountPowerAndText) {
  struct Reversal {
    std::uint32_t bits;
    int n;
    std::uint32_t turned;
  };
  for (const Reversal& r : {Reversal{0b0001, 4, 0b1000}, Reversal{0b1011, 4, 0b1101},
                            Reversal{0b0110, 4, 0b0110}, Reversal{1, 14, 1u << 13},
                            Reversal{0x3FFF, 14, 0x3FFF}, Reversal{0b10110, 5, 0b01101},
                            Reversal{0b110000, 4, 0}})  // bits past N are dropped
    EXPECT_EQ(reverse_bits(r.bits, r.n), r.turned) << r.bits << " over " << r.n;
  for (std::uint32_t bits = 0; bits < (1u << 14); ++bits)
    ASSERT_EQ(reverse_bits(reverse_bits(bits, 14), 14), bits);

  std::mt19937_64 random(64);
  for (std::uint64_t word : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{0x3FFF},
                             ~std::uint64_t{0}, std::uint64_t{1} << 63 | 1})
    EXPECT_EQ(count_bits(word), std::popcount(word)) << word;
  for (int k = 0; k < 1000; ++k) {
    const std::uint64_t word = random();
    ASSERT_EQ(count_bits(word), std::popcount(word)) << word;
  }

  EXPECT_EQ(power_of_three(0), 1u);
  EXPECT_EQ(power_of_three(4), 81u);
  EXPECT_EQ(power_of_three(14), 4782969u);

  EXPECT_EQ(bits_text(0b0101, 4), "0101");
  EXPECT_EQ(bits_text(0xA5, 8), "10100101");
  EXPECT_EQ(bits_text(0x2001, 14), "10000000000001");
  EXPECT_EQ(bits_text(0xFF, 0), "");
}

// Digits of the base are read; a digit of a larger base, any other character, an empty
// text or a number past 64 bits is none.
TEST(Bits, DigitsAreReadInTheirBaseOnly) {
  struct Case {
    const char* text;
    int base;
    std::optional<std::uint64_t> value;
  };
  const Case cases[] = {
      {"0", 10, 0},
      {"0042", 10, 42},
      {"101", 2, 5},
      {"102", 2, std::nullopt},
      {"19", 8, std::nullopt},
      {"ff", 16, 255},
      {"FfA0", 16, 0xFFA0},
      {"fg", 16, std::nullopt},
      {"1a", 10, std::nullopt},
      {"", 10, std::nullopt},
      {" 1", 10, std::nullopt},
      {"1 ", 10, std::nullopt},
      {"-1", 10, std::nullopt},
      {"0x10", 16, std::nullopt},
      {"18446744073709551615", 10, ~std::uint64_t{0}},
      {"18446744073709551616", 10, std::nullopt},
      {"FFFFFFFFFFFFFFFF", 16, ~std::uint64_t{0}},
      {"10000000000000000", 16, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_digits(c.text, c.base), c.value) << c.text;
}

}  // namespace
}  // namespace stf
