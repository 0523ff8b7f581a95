// The numbers the repeat finder marks, both ways they are worked out: every pattern of N
// columns has its own number below 3^N, and the wide road gives each line the number the
// plain one does, whatever its value and wherever it falls in a block.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "stf/pattern_numbers.h"
#include "table/bits.h"
#include "table/pattern.h"

namespace stf {
namespace {

// Every pattern of n columns once, each with a value of its own, in no simple order.
std::vector<std::uint64_t> every_pattern(int n) {
  std::vector<std::uint64_t> lines;
  const std::uint32_t used = (std::uint32_t{1} << n) - 1;
  for (std::uint32_t care = 0; care <= used; ++care)
    for (std::uint32_t ones = care;; ones = (ones - 1) & care) {
      lines.push_back(packed_line(care, ones, (care * 7 + ones * 13) & 0xFF));
      if (ones == 0) break;
    }
  return lines;
}

TEST(PatternNumbers, EveryPatternHasItsOwnNumberAndBothRoadsAgree) {
  for (int n : {4, 5, 8, 9, 13, 14}) {
    const std::vector<std::uint64_t> lines = every_pattern(n);
    ASSERT_EQ(lines.size(), power_of_three(n));
    std::vector<std::uint32_t> plain(lines.size()), fastest(lines.size());
    pattern_numbers(lines.data(), lines.size(), plain.data(), NumberingRoad::kPlain);
    pattern_numbers(lines.data(), lines.size(), fastest.data(), NumberingRoad::kFastest);
    std::vector<bool> taken(lines.size(), false);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      ASSERT_LT(plain[i], lines.size()) << "N " << n << ", line " << i;
      ASSERT_FALSE(taken[plain[i]]) << "N " << n << ", line " << i;
      taken[plain[i]] = true;
      ASSERT_EQ(plain[i], pattern_number(lines[i])) << "N " << n << ", line " << i;
      ASSERT_EQ(fastest[i], plain[i]) << "N " << n << ", line " << i;
    }
  }
}

TEST(PatternNumbers, EveryBlockLengthAndStartGivesTheSameNumbers) {
  // Blocks that end in mid-group of eight, start anywhere, and lines that differ from
  // their neighbours in one column only.
  std::vector<std::uint64_t> lines;
  for (std::uint32_t k = 0; k < 64; ++k) {
    const std::uint32_t care = 0x3FFF & ~(1u << (k % 14));
    lines.push_back(packed_line(care, (k * 0x9E37u) & care, k));
  }
  std::vector<std::uint32_t> expected(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) expected[i] = pattern_number(lines[i]);
  for (std::size_t start = 0; start < 9; ++start)
    for (std::size_t count = 0; start + count <= lines.size(); ++count) {
      std::vector<std::uint32_t> numbers(count + 1, 0xFFFFFFFF);
      pattern_numbers(lines.data() + start, count, numbers.data());
      for (std::size_t i = 0; i < count; ++i)
        ASSERT_EQ(numbers[i], expected[start + i]) << "from " << start << ", " << count;
      ASSERT_EQ(numbers[count], 0xFFFFFFFF) << "written past the block: " << start << ", " << count;
    }
}

}  // namespace
}  // namespace stf
