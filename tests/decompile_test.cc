// Tables made from images: written out and read back as `stf` reads any table, they give
// exactly the image, for every N and for images of every kind; they are no longer than the
// examples' hand-written tables; each line decides an address or more, as its comment says;
// and a table that does not give its image is never handed on.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "stf/format_hex.h"
#include "stf/made_table_text.h"
#include "stf/table_loader.h"
#include "table/bits.h"
#include "table/minimizer.h"
#include "table/split_table.h"
#include "table/tree_table.h"
#include "tests/literal_rule.h"

namespace stf {
namespace {

class MadeTables : public ::testing::Test {
 protected:
  std::string path = (std::filesystem::temp_directory_path() /
                      ("stf-decompile-" + std::to_string(::getpid()) + ".STF"))
                         .string();
  void TearDown() override { std::filesystem::remove(path); }

  // The text read as `stf build` reads a table: its image, with no error and no line whose
  // comment could be taken for more digits of its value.
  std::vector<std::uint8_t> built(const std::string& text, const std::string& what) {
    {
      std::ofstream file(path, std::ios::binary | std::ios::trunc);
      file << text;
    }
    LoadedTable table;
    Report report;
    const LoadStatus status = load_table(path, table, report, Keep::kChecks);
    EXPECT_EQ(status, LoadStatus::kSound) << what << "\n" << format_report(report);
    if (status != LoadStatus::kSound) return {};
    EXPECT_EQ(table.facts.trailing_digit_count, 0) << what;
    EXPECT_EQ(table.facts.duplicate_count, 0) << what;
    const std::size_t size = static_cast<std::size_t>(table.image->last_address) + 1;
    return {table.image->values.begin(), table.image->values.begin() + size};
  }

  // Makes the table of `bytes`, writes it, reads it back and holds it to the image; for
  // small N also by the matching rule read literally, line by line of the text.
  MadeTable round_trip(const std::vector<std::uint8_t>& bytes, int n, const std::string& what) {
    const MadeTable table = make_table(bytes, n);
    const Result<std::string> text = made_table_text(table, bytes, "IMAGE");
    EXPECT_TRUE(text.ok()) << what << ": " << (text.ok() ? "" : text.failure().message);
    if (!text.ok()) return table;
    EXPECT_EQ(built(*text, what), bytes) << what;
    std::vector<std::string> lines;
    std::istringstream in(*text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    EXPECT_EQ(lines.size(), table.lines.size() + 3) << what;
    if (n <= 8) {
      for (std::uint32_t a = 0; a < bytes.size(); ++a) {
        std::uint8_t value = table.default_value;
        for (std::size_t i = 3; i < lines.size(); ++i)
          if (literal_match(lines[i], n, a))
            value = static_cast<std::uint8_t>(*parse_digits(lines[i].substr(n + 1, 8), 2));
        EXPECT_EQ(value, bytes[a]) << what << " at " << a;
      }
    }
    const Result<std::vector<std::int64_t>> counts = proven_counts(table, bytes);
    EXPECT_TRUE(counts.ok()) << what;
    if (counts.ok()) {
      for (std::size_t i = 0; i < counts->size(); ++i)
        EXPECT_GE((*counts)[i], 1) << what << ": line " << i << " decides nothing";
    }
    return table;
  }
};

// Whether a random table's lines are in groups of one value each, or in any order.
enum class Lines { kGroupedByValue, kInterleaved };

// The image of a random table: lines of random conditions, X more often in the first
// ones, values from a palette of five bytes.
std::vector<std::uint8_t> random_table_image(std::mt19937& random, int n, int lines, Lines order) {
  std::vector<std::uint8_t> palette;
  for (int v = 0; v < 5; ++v) palette.push_back(static_cast<std::uint8_t>(random()));
  struct Line {
    std::uint32_t care, ones;
    std::size_t value;
  };
  std::vector<std::size_t> values;
  for (int i = 0; i < lines; ++i) values.push_back(random() % palette.size());
  if (order == Lines::kGroupedByValue) std::sort(values.begin(), values.end());
  std::vector<Line> table;
  for (int i = 0; i < lines; ++i) {
    const std::uint32_t x_chance = 90 - 80 * static_cast<std::uint32_t>(i) / lines;
    Line line{0, 0, values[static_cast<std::size_t>(i)]};
    for (int bit = 0; bit < n; ++bit) {
      if (random() % 100 < x_chance) continue;
      line.care |= 1u << bit;
      line.ones |= (random() & 1u) << bit;
    }
    table.push_back(line);
  }
  std::vector<std::uint8_t> bytes(std::size_t{1} << n, palette[0]);
  for (const Line& line : table)
    for (std::uint32_t a = 0; a < bytes.size(); ++a)
      if ((a & line.care) == line.ones) bytes[a] = palette[line.value];
  return bytes;
}

TEST_F(MadeTables, RoundTripForEveryN) {
  std::mt19937 random(2026);
  for (int n = kMinAddressLines; n <= kMaxAddressLines; ++n) {
    const std::size_t size = std::size_t{1} << n;
    const int source_lines = 3 * n;
    const std::string of_n = ", N = " + std::to_string(n);
    // A table written in groups of one value each comes back no longer; one whose values
    // take turns comes back exact, and its length is shown.
    const MadeTable grouped = round_trip(
        random_table_image(random, n, source_lines, Lines::kGroupedByValue), n, "grouped" + of_n);
    EXPECT_LE(grouped.lines.size(), static_cast<std::size_t>(source_lines)) << n;
    const MadeTable interleaved = round_trip(
        random_table_image(random, n, source_lines, Lines::kInterleaved), n, "interleaved" + of_n);
    std::printf("N = %2d: %2d lines in groups made %2zu, %2d taking turns made %3zu\n", n,
                source_lines, grouped.lines.size(), source_lines, interleaved.lines.size());
    std::vector<std::uint8_t> noise(size), sparse(size, 0xFF);
    for (std::uint8_t& byte : noise) byte = static_cast<std::uint8_t>(random());
    for (int k = 0; k < n; ++k) sparse[random() % size] = static_cast<std::uint8_t>(random());
    round_trip(noise, n, "random bytes" + of_n);
    round_trip(sparse, n, "a few bytes set" + of_n);
  }
}

TEST_F(MadeTables, ImageOfOneValueIsOneLineOverEveryAddress) {
  for (const std::uint8_t value : {0x00, 0xFF, 0x5A}) {
    const std::vector<std::uint8_t> bytes(1024, value);
    const MadeTable table = round_trip(bytes, 10, "one value");
    ASSERT_EQ(table.lines.size(), 1u);
    EXPECT_EQ(table.lines[0].pattern, (Pattern{0, 0}));
    EXPECT_EQ(table.lines[0].value, value);
    EXPECT_EQ(table.default_value, value);
  }
}

// The default of these images is their most frequent byte, the lower of two as frequent.
TEST_F(MadeTables, DefaultIsTheMostFrequentByteHere) {
  std::vector<std::uint8_t> bytes(16, 0x07);
  for (int a : {1, 2, 3, 9, 12}) bytes[a] = 0x30;
  EXPECT_EQ(make_table(bytes, 4).default_value, 0x07);
  for (int a : {4, 5, 6, 7}) bytes[a] = 0x30;
  EXPECT_EQ(make_table(bytes, 4).default_value, 0x30);
  for (int a = 0; a < 16; ++a) bytes[a] = static_cast<std::uint8_t>(a % 2 ? 0x44 : 0x22);
  EXPECT_EQ(make_table(bytes, 4).default_value, 0x22);
}

// Each example's image, as its hex file holds it, gives a table no longer than the one
// written by hand, and the very text that builds to it.
TEST_F(MadeTables, NoLongerThanTheExamplesTables) {
  for (const char* base : {"SEVENSEG", "TRAFFIC", "SINE"}) {
    const std::string examples = std::string(STF2HEX_SOURCE_DIR) + "/examples/";
    const Result<ReadImage> read = read_hex_words({examples + base + ".HEX", base}, Strictness::kStrict);
    ASSERT_TRUE(read.ok()) << base;
    const std::vector<std::uint8_t>* bytes = &read->bytes;
    int n = 0;
    while ((std::size_t{1} << n) < bytes->size()) ++n;
    std::ifstream hand_written(examples + base + ".STF", std::ios::binary);
    std::int64_t hand_lines = -3;  // the titles and the parameter line
    for (std::string line; std::getline(hand_written, line);) ++hand_lines;
    const MadeTable table = round_trip(*bytes, n, base);
    EXPECT_LE(static_cast<std::int64_t>(table.lines.size()), hand_lines) << base;
    std::printf("%s: %zu lines made, %lld written by hand\n", base, table.lines.size(),
                static_cast<long long>(hand_lines));
  }
}

// The text of the small table's image, to the byte: titles, the default's count, each
// line's count after its value.
TEST_F(MadeTables, TextNamesTheImageAndCountsEachLine) {
  std::vector<std::uint8_t> bytes(16, 0);
  for (int a = 8; a < 12; ++a) bytes[a] = 1;
  for (int a = 12; a < 16; ++a) bytes[a] = 2;
  const Result<std::string> text = made_table_text(make_table(bytes, 4), bytes, "SMALL.bin");
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(*text,
            "Made by stf decompile from SMALL.bin\r\n"
            "16 bytes, sum 0x000C, CRC-32 0x05EFA521\r\n"
            " 4 00000000   the default: 8 addresses\r\n"
            "10XX 00000001   decides 4 addresses\r\n"
            "11XX 00000010   decides 4 addresses\r\n");
  // A long name keeps its end, within the 65 columns a title is echoed in.
  const std::string name = std::string(80, 'd') + "/CHIP.BIN";
  const Result<std::string> long_name = made_table_text(make_table(bytes, 4), bytes, name);
  ASSERT_TRUE(long_name.ok());
  const std::string title = long_name->substr(0, long_name->find('\r'));
  EXPECT_EQ(title.size(), kTitleColumns);
  EXPECT_EQ(title.substr(title.size() - 13), "dddd/CHIP.BIN");
}

// The tables of blocks: exact for every kind of image and either order, every pattern a
// block of that order, and as short as such a table can be on images worked out by hand.
TEST_F(MadeTables, BlocksFromEitherEnd) {
  std::mt19937 random(9);
  for (int n : {4, 7, 10}) {
    std::vector<std::uint8_t> noise(std::size_t{1} << n), steps(noise.size());
    for (std::uint8_t& byte : noise) byte = static_cast<std::uint8_t>(random() % 3);
    for (std::size_t a = 0; a < steps.size(); ++a)
      steps[a] = static_cast<std::uint8_t>(a * 5 / steps.size());
    for (const auto& bytes : {noise, steps}) {
      for (const SplitOrder order : {SplitOrder::kHighBitFirst, SplitOrder::kLowBitFirst}) {
        const MadeTable table = split_table(bytes, n, order);
        EXPECT_TRUE(proven_counts(table, bytes).ok()) << n;
        for (const MadeLine& line : table.lines) {
          const std::string text = line.pattern.text(n);
          const std::string fixed_first =
              order == SplitOrder::kHighBitFirst ? text : std::string(text.rbegin(), text.rend());
          EXPECT_EQ(fixed_first.find_first_of("01", fixed_first.find('X')), std::string::npos)
              << text;
        }
      }
    }
  }
  // 3 to 12 hold 1: 0011, 01XX, 10XX, 1100 over the default 0, and no three lines do it.
  std::vector<std::uint8_t> run(16, 0);
  for (int a = 3; a <= 12; ++a) run[a] = 1;
  EXPECT_EQ(split_table(run, 4, SplitOrder::kHighBitFirst).lines.size(), 4u);
  // Quarters holding 0, 1, 2, 3: three lines over one of them as the default when blocks
  // are halved from the high bit; from the low bit the quarters are no blocks.
  std::vector<std::uint8_t> quarters(16);
  for (int a = 0; a < 16; ++a) quarters[a] = static_cast<std::uint8_t>(a / 4);
  EXPECT_EQ(split_table(quarters, 4, SplitOrder::kHighBitFirst).lines.size(), 3u);
  EXPECT_GT(split_table(quarters, 4, SplitOrder::kLowBitFirst).lines.size(), 3u);
}

// The table of a tree of cubes: exact, never longer than a table of blocks (which are
// trees too), shorter where the bit to halve by changes from cube to cube; none when it
// would take too much memory.
TEST_F(MadeTables, TreeOfCubes) {
  std::mt19937 random(12);
  for (int n : {4, 6, 8}) {
    for (int values : {2, 3, 16}) {
      std::vector<std::uint8_t> bytes(std::size_t{1} << n);
      for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random() % values);
      const std::optional<MadeTable> tree = tree_table(bytes, n);
      ASSERT_TRUE(tree) << n;
      EXPECT_TRUE(proven_counts(*tree, bytes).ok()) << n;
      for (const SplitOrder order : {SplitOrder::kHighBitFirst, SplitOrder::kLowBitFirst})
        EXPECT_LE(tree->lines.size(), split_table(bytes, n, order).lines.size()) << n;
    }
  }
  // 0XXX holds 1 where A0 is set, 1XXX where A2 is: two lines, as no block table has.
  std::vector<std::uint8_t> turns(16, 0);
  for (int a = 0; a < 16; ++a) turns[a] = a < 8 ? (a & 1) : (a >> 2 & 1);
  const std::optional<MadeTable> tree = tree_table(turns, 4);
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->lines.size(), 2u);
  EXPECT_GT(split_table(turns, 4, SplitOrder::kHighBitFirst).lines.size(), 2u);
  EXPECT_GT(split_table(turns, 4, SplitOrder::kLowBitFirst).lines.size(), 2u);
  // N = 14 with two values passes the bound.
  std::vector<std::uint8_t> large(16384, 0);
  large[5] = 1;
  EXPECT_FALSE(tree_table(large, 14));
}

// A table that does not give its image is refused, naming the first address that differs.
TEST_F(MadeTables, WrongTableIsRefused) {
  std::vector<std::uint8_t> bytes(16, 0);
  for (int a = 8; a < 16; ++a) bytes[a] = 1;
  MadeTable table = make_table(bytes, 4);
  ASSERT_TRUE(made_table_text(table, bytes, "X").ok());
  table.lines.back().value = 3;
  const Result<std::string> wrong_value = made_table_text(table, bytes, "X");
  ASSERT_FALSE(wrong_value.ok());
  EXPECT_EQ(wrong_value.failure().message,
            "the table made gives 0x03 at 0x08 where the image holds 0x01: nothing written");
  table = make_table(bytes, 4);
  table.default_value = 1;
  const Result<std::string> wrong_default = made_table_text(table, bytes, "X");
  ASSERT_FALSE(wrong_default.ok());
  EXPECT_EQ(wrong_default.failure().message,
            "the table made gives 0x01 at 0x00 where the image holds 0x00: nothing written");
  table = make_table(bytes, 4);
  table.lines.clear();
  const Result<std::string> no_lines = made_table_text(table, bytes, "X");
  ASSERT_FALSE(no_lines.ok());
  EXPECT_EQ(no_lines.failure().message, "the table made has no state table line: nothing written");
}

}  // namespace
}  // namespace stf
