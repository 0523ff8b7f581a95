// Building the image: defaults, override order, bit order and invalid output groups.
#include "compiler/image_table.h"

#include "tests/image_text.h"

#include <gtest/gtest.h>

namespace stf {
namespace {

// A state table line from its columns: conditions, then the eight output bits.
StateLine line(const std::string& conditions, const std::string& bits) {
  StateLine result;
  EXPECT_TRUE(cut_state_line(conditions + " " + bits, static_cast<int>(conditions.size()), result));
  return result;
}

// The image as text, one pair per address.
std::vector<std::string> build(int n, const std::vector<StateLine>& lines,
                               HexPair default_pair = {'0', '0'}) {
  auto image = std::make_unique<ImageTable>();
  RunState state;
  set_address_lines(*image, n);
  fill_default(*image, default_pair);
  for (const StateLine& l : lines) apply_state_line(*image, state, l);
  resolve_image(*image);
  EXPECT_FALSE(state.failed);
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
  EXPECT_EQ(address_bit_char(8, 4), '1');
  EXPECT_EQ(address_bit_char(8, 1), '0');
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

TEST(Image, InvalidOutputGroupLeavesTheTableAsItWas) {
  auto image = std::make_unique<ImageTable>();
  RunState state;
  set_address_lines(*image, 4);
  fill_default(*image, {'A', '5'});
  apply_state_line(*image, state, line("XXX1", "00000001"));
  for (const char* bad : {"0000000a", "0000 000", "G0000000"}) {
    RunState failing;
    apply_state_line(*image, failing, line("XXXX", bad));
    EXPECT_TRUE(failing.failed);
    EXPECT_EQ(failing.failure_code, FailureCode::kInvalidOutput);
  }
  resolve_image(*image);
  const std::vector<std::string> pairs = image_text(*image);
  for (int a = 0; a < 16; ++a) EXPECT_EQ(pairs[a], a % 2 ? "01" : "A5") << a;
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
  const std::vector<std::string> image = build(4, lines, {'5', 'A'});
  const std::vector<std::string> expected = {"22", "22", "22", "22", "22", "22", "22", "22",
                                             "5A", "5A", "07", "08", "00", "5A", "5A", "5A"};
  EXPECT_EQ(image, expected);
}

TEST(ImageSecondRoads, WidePatternsWithOtherFixedBitsAreNotRepeats) {
  // Five X or more are looked up in the marks of patterns already applied; the fixed
  // bit tells these two apart.
  const std::vector<std::string> image =
      build(6, {line("0XXXXX", "00000001"), line("1XXXXX", "00000010")}, {'5', 'A'});
  for (int a = 0; a < 64; ++a) EXPECT_EQ(image[a], a < 32 ? "01" : "02") << a;
  const std::vector<std::string> middle = build(
      8,
      {line("XX0XXXX1", "00000011"), line("XX1XXXX1", "00000100"), line("XX0XXXX1", "00000101")});
  for (int a = 0; a < 256; ++a)
    EXPECT_EQ(middle[a], a % 2 == 0 ? "00" : (a >> 5) & 1 ? "04" : "05") << a;
}

TEST(NibbleToHexDigit, ExactBinaryGroupsOnly) {
  EXPECT_EQ(nibble_to_hex_digit({'0', '0', '0', '0'}), '0');
  EXPECT_EQ(nibble_to_hex_digit({'1', '0', '1', '0'}), 'A');
  EXPECT_EQ(nibble_to_hex_digit({'1', '1', '1', '1'}), 'F');
  EXPECT_EQ(nibble_to_hex_digit({'1', '1', '1', ' '}), 'G');
  EXPECT_EQ(nibble_to_hex_digit({'0', 'o', '0', '0'}), 'G');
  EXPECT_EQ(nibble_to_hex_digit({'2', '0', '0', '0'}), 'G');
}

}  // namespace
}  // namespace stf
