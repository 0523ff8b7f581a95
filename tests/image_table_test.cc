// Building the image: defaults, override order, bit order, the deciding lines, and the
// roads the method takes besides the plain walk.
#include "table/image_table.h"

#include "tests/image_text.h"

#include <cstring>
#include <random>

#include <gtest/gtest.h>

namespace stf {
namespace {

// A state table line from its columns: conditions, then the eight output bits.
StateLine line(const std::string& conditions, const std::string& bits) {
  StateLine result;
  EXPECT_EQ(
      cut_state_line(conditions + " " + bits, static_cast<int>(conditions.size()), result).problem,
      LineProblem::kNone);
  return result;
}

// The image as text, one pair per address.
std::vector<std::string> build(int n, const std::vector<StateLine>& lines,
                               std::uint8_t default_value = 0) {
  auto image = std::make_unique<ImageTable>();
  set_address_lines(*image, n, Deciders::kTracked);
  fill_default(*image, default_value);
  for (const StateLine& l : lines) apply_line(*image, l);
  resolve_image(*image);
  return image_text(*image);
}

TEST(Image, LaterLineOverridesEarlierOne) {
  auto forward = build(4, {line("1XXX", "00000001"), line("11XX", "00000010")});
  auto backward = build(4, {line("11XX", "00000010"), line("1XXX", "00000001")});
  for (int a = 0; a < 16; ++a) {
    EXPECT_EQ(forward[a], a < 8 ? "00" : a < 12 ? "01" : "02") << a;
    EXPECT_EQ(backward[a], a < 8 ? "00" : "01") << a;
  }
}

TEST(Image, ColumnOneIsTheMostSignificantBit) {
  auto image = build(4, {line("1000", "11111111")});
  for (int a = 0; a < 16; ++a) EXPECT_EQ(image[a], a == 8 ? "FF" : "00") << a;
}

TEST(Image, AllZeroAndAllOneConditionsTouchOneAddress) {
  auto image =
      build(14, {line(std::string(14, '0'), "00000001"), line(std::string(14, '1'), "00000010")});
  ASSERT_EQ(image.size(), 16384u);
  for (int a = 0; a < 16384; ++a)
    EXPECT_EQ(image[a], a == 0 ? "01" : a == 16383 ? "02" : "00") << a;
}

TEST(Image, AllXFillsEverything) {
  auto image = build(4, {line("XXXX", "11110000")});
  EXPECT_EQ(image, std::vector<std::string>(16, "F0"));
}

TEST(Image, EachAddressKnowsTheLineThatDecidesIt) {
  auto image = std::make_unique<ImageTable>();
  set_address_lines(*image, 4, Deciders::kTracked);
  fill_default(*image, 0xA5);
  for (const StateLine& l : {line("1XXX", "00000001"), line("11XX", "00000010"),
                             line("1X1X", "00000011"), line("0001", "00000100")})
    apply_line(*image, l);
  resolve_image(*image);
  const std::vector<std::int64_t> expected = {-1, 3, -1, -1, -1, -1, -1, -1,
                                              0,  0, 2,  2,  1,  1,  2,  2};
  EXPECT_EQ(image_deciders(*image), expected);
  EXPECT_EQ(image->lines_applied, 4);
}

// The roads the method takes besides the plain newest-first walk, each with a small
// table whose every entry is checked.
TEST(ImageSecondRoads, PatternTableKeepsTheLatestLinePerAddress) {
  // Eleven newest lines over 0XXX cost more walk steps than the 81 patterns of N = 4
  // while 1XXX stays open, so the three oldest lines go through the pattern table: the
  // first line of the batch holds 00, and a later 1011 must win over its parent 101X.
  std::vector<StateLine> lines = {line("1100", "00000000"), line("101X", "00000111"),
                                  line("1011", "00001000")};
  for (int copy = 0; copy < 11; ++copy)
    lines.push_back(line("0XXX", copy % 2 ? "00010001" : "00100010"));
  const std::vector<std::string> image = build(4, lines, 0x5A);
  const std::vector<std::string> expected = {"22", "22", "22", "22", "22", "22", "22", "22",
                                             "5A", "5A", "07", "08", "00", "5A", "5A", "5A"};
  EXPECT_EQ(image, expected);
}

TEST(ImageSecondRoads, WidePatternsWithOtherFixedBitsAreNotRepeats) {
  // Five X or more are looked up in the marks of patterns already applied; the fixed
  // bit tells these two apart.
  const std::vector<std::string> image =
      build(6, {line("0XXXXX", "00000001"), line("1XXXXX", "00000010")}, 0x5A);
  for (int a = 0; a < 64; ++a) EXPECT_EQ(image[a], a < 32 ? "01" : "02") << a;
  const std::vector<std::string> middle = build(
      8,
      {line("XX0XXXX1", "00000011"), line("XX1XXXX1", "00000100"), line("XX0XXXX1", "00000101")});
  for (int a = 0; a < 256; ++a)
    EXPECT_EQ(middle[a], a % 2 == 0 ? "00" : (a >> 5) & 1 ? "04" : "05") << a;
}

TEST(ImageSecondRoads, BatchSizedSmallerThanTheTableTakesEveryLine) {
  // A table that holds more lines than it was sized for (a file that grew, a bound
  // that was wrong, a hint of the patterns to come) grows its batch, or is taken a batch
  // at a time, each on top of the last, as one batch.
  // Lines of few X positions each decide an address of their own, so that a line lost
  // where the batch grows or is cut shows in the image.
  std::mt19937 random(4711);
  for (const std::uint64_t expected : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{100}}) {
    for (const char* digits : {"01XX", "0000001111X"}) {
      std::vector<StateLine> lines;
      const std::size_t kinds = std::strlen(digits);
      for (int i = 0; i < 1500; ++i) {
        std::string conditions, bits;
        for (int c = 0; c < 9; ++c) conditions += digits[random() % kinds];
        for (int b = 0; b < 8; ++b) bits += "01"[random() % 2];
        lines.push_back(line(conditions, bits));
      }
      auto image = std::make_unique<ImageTable>();
      expect_lines(*image, expected);
      set_address_lines(*image, 9, Deciders::kTracked);
      fill_default(*image, 0x5A);
      for (const StateLine& l : lines) apply_line(*image, l);
      resolve_image(*image);
      EXPECT_EQ(image_text(*image), build(9, lines, 0x5A)) << expected << ' ' << digits;
    }
  }
}

// A pattern's number is its conditions read as base-3 digits (0, 1, 2 for X), column 1
// lowest, below 3^N: every pattern of N = 4 to 14 columns, all of them for N = 4 to 9
// and a sweep of the rest above.
TEST(Image, PatternNumbersAreTheConditionsInBaseThree) {
  for (int n = 4; n <= 14; ++n) {
    std::uint32_t patterns = 1;
    for (int c = 0; c < n; ++c) patterns *= 3;
    for (std::uint32_t code = 0; code < patterns; code += n <= 9 ? 1 : 97) {
      std::uint32_t care = 0, ones = 0, rest = code;
      for (int c = 0; c < n; ++c, rest /= 3) {
        if (rest % 3 != 2) care |= 1u << c;
        if (rest % 3 == 1) ones |= 1u << c;
      }
      ASSERT_EQ(pattern_code(care, ones, n), code) << "N = " << n;
      ASSERT_EQ(pattern_code(care | ~0u << n, ones | ~0u << n, n), code) << "N = " << n;
    }
  }
}

// A watch sees each line applied while it watches exactly once, in file order and with its
// number, across the watch's blocks and the batches (the first lines are applied before
// it starts, the last after it ends).
TEST(Image, WatchSeesEveryLineOnceInOrder) {
  const int n = 14;
  auto image = std::make_unique<ImageTable>();
  set_address_lines(*image, n, Deciders::kTracked);
  fill_default(*image, 0);
  auto nth_line = [](std::size_t i) {
    StateLine l;
    l.address_line_count = n;
    l.care = static_cast<std::uint32_t>(i * 40503u) & 0x3FFF;
    l.ones = static_cast<std::uint32_t>(i >> 3) & l.care;
    l.output = static_cast<std::uint8_t>(i * 7);
    return l;
  };
  const std::size_t before = 5, watched = 2 * kPendingLines + 3001, total = watched + before + 9;
  std::size_t next = before, batches = 0;
  bool in_order = true;
  for (std::size_t i = 0; i < total; ++i) {
    if (i == before) {
      watch_lines(*image, [&](const LineBatch& batch) {
        ++batches;
        in_order = in_order && batch.first == static_cast<std::int64_t>(next);
        for (std::size_t k = 0; k < batch.count && in_order; ++k, ++next) {
          const StateLine l = nth_line(next);
          in_order = packed_care(batch.lines[k]) == l.care &&
                     packed_ones(batch.lines[k]) == l.ones &&
                     packed_output(batch.lines[k]) == l.output;
        }
      });
    }
    if (i == before + watched) watch_lines(*image, nullptr);
    apply_line(*image, nth_line(i));
  }
  resolve_image(*image);
  EXPECT_TRUE(in_order) << "at line " << next;
  EXPECT_EQ(next, before + watched);
  EXPECT_GT(batches, 2u);  // more than one block in each batch
}

}  // namespace
}  // namespace stf
