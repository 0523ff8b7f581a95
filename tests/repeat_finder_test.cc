// The repeats among a table's lines, found both ways the finder has: each line's mark
// looked at while the list is open, and only made after it; with the patterns numbered
// either way.
#include <algorithm>
#include <random>
#include <set>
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

TEST(RepeatFinder, ListsTheRepeatsOfLongTablesInBatchesAsASetWould) {
  // Lines of few X (so that most are new) and copies of earlier ones here and there, given
  // in batches of uneven sizes that end inside the finder's blocks; the list is long
  // enough to stay open past the first blocks, or closes inside one.
  std::mt19937 random(11);
  const int n = 14;
  const std::uint32_t used = (std::uint32_t{1} << n) - 1;
  std::vector<std::uint64_t> table;
  for (int k = 0; k < 6000; ++k) {
    if (k > 0 && random() % 7 == 0) {
      table.push_back(table[random() % table.size()] ^ std::uint64_t{1} << 33);  // another value
      continue;
    }
    const std::uint32_t care = used & ~(random() & random() & random() & used);
    table.push_back(packed_line(care, random() & care, random() & 0xFF));
  }
  std::set<Pattern, bool (*)(const Pattern&, const Pattern&)> seen(
      [](const Pattern& a, const Pattern& b) {
        return a.care != b.care ? a.care < b.care : a.ones < b.ones;
      });
  std::vector<std::int64_t> repeats;
  for (std::size_t k = 0; k < table.size(); ++k)
    if (!seen.insert(packed_pattern(table[k])).second)
      repeats.push_back(static_cast<std::int64_t>(k));
  ASSERT_GT(repeats.size(), 700u);
  for (const NumberingRoad road : {NumberingRoad::kFastest, NumberingRoad::kPlain}) {
    for (const std::size_t listed : {std::size_t{3}, std::size_t{300}, table.size()}) {
      RepeatFinder finder(n, listed, road);
      ASSERT_TRUE(finder.ready());
      for (std::size_t from = 0, size = 777; from < table.size(); from += size, size = 2048)
        finder.add({table.data() + from, std::min(size, table.size() - from),
                    static_cast<std::int64_t>(from)});
      finder.finish();
      EXPECT_EQ(finder.count(), static_cast<std::int64_t>(repeats.size())) << listed;
      const std::size_t shown = std::min(listed, repeats.size());
      ASSERT_EQ(finder.lines(),
                std::vector<std::int64_t>(repeats.begin(), repeats.begin() + shown))
          << listed;
      for (std::size_t k = 0; k < shown; ++k)
        EXPECT_EQ(finder.patterns()[k], packed_pattern(table[static_cast<std::size_t>(repeats[k])]));
    }
  }
}

}  // namespace
}  // namespace stf
