// Sets of addresses told as patterns: each pattern matches only marked addresses, the
// patterns together match every one of them, and none could be widened by one more X.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "stf/address_set.h"

namespace stf {
namespace {

bool pattern_matches(const std::string& pattern, std::uint32_t address) {
  const int n = static_cast<int>(pattern.size());
  for (int column = 0; column < n; ++column) {
    const char bit = (address >> (n - 1 - column)) & 1 ? '1' : '0';
    if (pattern[column] != 'X' && pattern[column] != bit) return false;
  }
  return true;
}

TEST(AddressCover, ExactAndMaximalOnRandomSets) {
  std::mt19937 random(17);
  for (int n = 1; n <= 8; ++n) {
    for (int round = 0; round < 40; ++round) {
      const std::uint32_t size = std::uint32_t{1} << n;
      const unsigned density = random() % 101;  // from none to all marked
      std::vector<bool> marked(size);
      for (std::uint32_t a = 0; a < size; ++a) marked[a] = random() % 100 < density;
      const std::vector<std::string> patterns = cover(marked, n);
      std::vector<bool> covered(size, false);
      for (const std::string& pattern : patterns) {
        ASSERT_EQ(pattern.size(), static_cast<std::size_t>(n));
        for (std::uint32_t a = 0; a < size; ++a) {
          if (!pattern_matches(pattern, a)) continue;
          EXPECT_TRUE(marked[a]) << pattern << " matches unmarked " << a;
          covered[a] = true;
        }
        // One more X would take in an unmarked address.
        for (std::size_t column = 0; column < pattern.size(); ++column) {
          if (pattern[column] == 'X') continue;
          std::string wider = pattern;
          wider[column] = 'X';
          bool all_marked = true;
          for (std::uint32_t a = 0; a < size; ++a)
            all_marked &= !pattern_matches(wider, a) || marked[a];
          EXPECT_FALSE(all_marked) << pattern << " could be " << wider;
        }
      }
      EXPECT_EQ(covered, marked) << "n = " << n;
    }
  }
}

TEST(AddressCover, WholeEmptyAndListed) {
  EXPECT_EQ(cover(std::vector<bool>(16, true), 4), std::vector<std::string>{"XXXX"});
  EXPECT_TRUE(cover(std::vector<bool>(16, false), 4).empty());
  const std::vector<std::string> three{"0X", "10", "11"};
  const struct {
    std::size_t shown;
    const char* text;
  } lists[] = {{3, "0X, 10 and 11"}, {2, "0X, 10 and 1 more"}};
  for (const auto& list : lists) EXPECT_EQ(joined(three, list.shown), list.text) << list.shown;
  EXPECT_EQ(joined({"1X"}, 8), "1X");
}

}  // namespace
}  // namespace stf
