// The repeats among a table's lines, found both ways the finder has: each line's mark
// looked at while the list is open, and only made after it; with the patterns numbered
// either way.
#include <algorithm>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "stf/repeat_finder.h"

namespace stf {
namespace {

TEST(RepeatFinder, LinesOneColumnApartNeverRepeatCopiesAlways) {
  std::mt19937 random(7);
  for (int n : {4, 7, 8, 13, 14}) {
    const std::uint32_t used = (std::uint32_t{1} << n) - 1;
    // Pairs of lines alike but in one column, for every column and every two of "0",
    // "1" and "X" in it; then every fifth line again.
    std::vector<std::uint64_t> lines;
    for (int c = 0; c < n; ++c) {
      for (int round = 0; round < 3; ++round) {
        const std::uint32_t care = (random() & used) | 1u << c;
        const std::uint32_t ones = random() & care;
        const std::uint32_t bit = 1u << c;
        const std::uint32_t kinds[3][2] = {
            {care, ones & ~bit}, {care, ones | bit}, {care & ~bit, ones & ~bit}};
        for (const auto& kind : kinds) lines.push_back(packed_line(kind[0], kind[1], 0x5A));
      }
    }
    // Lines made alike by chance are not what this tells apart: only the first of each.
    std::vector<std::uint64_t> distinct;
    for (std::uint64_t line : lines)
      if (std::find(distinct.begin(), distinct.end(), line) == distinct.end())
        distinct.push_back(line);
    std::vector<std::uint64_t> table = distinct;
    std::vector<std::int64_t> copies;
    for (std::size_t i = 0; i < distinct.size(); i += 5) {
      copies.push_back(static_cast<std::int64_t>(table.size()));
      table.push_back(distinct[i]);
    }
    for (const NumberingRoad road : {NumberingRoad::kFastest, NumberingRoad::kPlain}) {
      for (const std::size_t listed : {std::size_t{0}, std::size_t{2}, table.size()}) {
        RepeatFinder finder(n, listed, road);
        ASSERT_TRUE(finder.ready());
        finder.add({table.data(), table.size(), 0});
        finder.finish();
        EXPECT_EQ(finder.count(), static_cast<std::int64_t>(copies.size()))
            << "N " << n << ", " << listed << " listed";
        const std::size_t shown = std::min(listed, copies.size());
        EXPECT_EQ(finder.lines(), std::vector<std::int64_t>(copies.begin(), copies.begin() + shown))
            << "N " << n;
      }
    }
  }
}

}  // namespace
}  // namespace stf
