// The image method against a literal reading of the matching rule, on seeded random
// tables of every size: overlapping and repeated patterns, all-X and fully specified
// lines, more lines than one batch, and tables that defeat the newest-first shortcut.
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "table/image_table.h"
#include "tests/image_text.h"
#include "tests/literal_rule.h"

namespace stf {
namespace {

struct TableLine {
  std::string conditions;  // column 1 first, the most significant address bit
  std::string bits;        // eight "0"/"1" characters, or something invalid
};

// What the literal rule gives: the value of every address and the line that decides it.
struct Memory {
  std::vector<std::string> values;
  std::vector<std::int64_t> deciders;
  bool operator==(const Memory&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Memory& memory) {
  for (std::size_t a = 0; a < memory.values.size(); ++a)
    out << a << ":" << memory.values[a] << "/" << memory.deciders[a] << " ";
  return out;
}

Memory reference(int n, const std::string& default_pair, const std::vector<TableLine>& lines) {
  Memory memory{std::vector<std::string>(std::size_t{1} << n, default_pair),
                std::vector<std::int64_t>(std::size_t{1} << n, kDefaultDecider)};
  for (std::size_t a = 0; a < memory.values.size(); ++a) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (!literal_match(lines[i].conditions, n, static_cast<std::uint32_t>(a))) continue;
      char text[3];
      std::snprintf(text, sizeof text, "%02X", std::stoi(lines[i].bits, nullptr, 2));
      memory.values[a] = text;
      memory.deciders[a] = static_cast<std::int64_t>(i);
    }
  }
  return memory;
}

struct Shape {
  int n;
  std::size_t lines;
  double x_chance;    // chance of X in each column
  int fixed_columns;  // leading columns forced to "0", to leave addresses open
};

std::vector<TableLine> random_table(const Shape& shape, std::mt19937& random) {
  std::vector<TableLine> lines;
  std::uniform_real_distribution<double> chance(0, 1);
  for (std::size_t i = 0; i < shape.lines; ++i) {
    if (!lines.empty() && chance(random) < 0.1) {  // a repeated pattern, maybe a new value
      TableLine copy = lines[random() % lines.size()];
      copy.bits[random() % 8] ^= 1;
      lines.push_back(copy);
      continue;
    }
    TableLine line;
    double kind = chance(random);
    for (int c = 0; c < shape.n; ++c) {
      char bit = random() & 1 ? '1' : '0';
      if (c < shape.fixed_columns)
        bit = '0';
      else if (kind < 0.05)
        bit = 'X';  // all X
      else if (kind > 0.15 && chance(random) < shape.x_chance)
        bit = 'X';
      line.conditions += bit;
    }
    for (int b = 0; b < 8; ++b) line.bits += random() & 1 ? '1' : '0';
    lines.push_back(line);
  }
  return lines;
}

Memory built(int n, const std::vector<TableLine>& lines) {
  auto image = std::make_unique<ImageTable>();
  set_address_lines(*image, n, Deciders::kTracked);
  fill_default(*image, 0x5A);
  for (const TableLine& table_line : lines) {
    StateLine line;
    EXPECT_EQ(cut_state_line(table_line.conditions + " " + table_line.bits, n, line).problem,
              LineProblem::kNone);
    apply_line(*image, line);
  }
  resolve_image(*image);
  return {image_text(*image), image_deciders(*image)};
}

TEST(ImageDifferential, RandomTablesOfEverySize) {
  std::mt19937 random(4242);
  for (int n = 4; n <= 14; ++n) {
    for (double x_chance : {0.0, 0.2, 0.5, 0.9}) {
      Shape shape{n, static_cast<std::size_t>(20 + random() % 400), x_chance, 0};
      std::vector<TableLine> lines = random_table(shape, random);
      EXPECT_EQ(built(n, lines), reference(n, "5A", lines)) << n << " " << x_chance;
    }
  }
}

TEST(ImageDifferential, FullListingAndCatchAllLines) {
  std::mt19937 random(7);
  const int n = 10;
  std::vector<TableLine> lines;
  for (int a = 0; a < (1 << n); ++a) {
    TableLine line;
    for (int c = 0; c < n; ++c) line.conditions += (a >> (n - 1 - c)) & 1 ? '1' : '0';
    for (int b = 0; b < 8; ++b) line.bits += random() & 1 ? '1' : '0';
    lines.push_back(line);
  }
  lines.insert(lines.begin() + 300, TableLine{std::string(n, 'X'), "11111111"});
  lines.push_back(TableLine{"1" + std::string(n - 1, 'X'), "00000001"});
  EXPECT_EQ(built(n, lines), reference(n, "5A", lines));
}

TEST(ImageDifferential, TablesThatLeaveAddressesOpen) {
  // Every line has "0" in its first columns, so half the addresses or more are never
  // decided and the newest-first walk has to give way to the pattern table.
  std::mt19937 random(99);
  for (const Shape& shape :
       {Shape{8, 5000, 0.7, 1}, Shape{10, 20000, 0.8, 2}, Shape{6, 3000, 0.9, 1}}) {
    std::vector<TableLine> lines = random_table(shape, random);
    EXPECT_EQ(built(shape.n, lines), reference(shape.n, "5A", lines)) << shape.n;
  }
}

TEST(ImageDifferential, NewestLinesConfinedToOneRegion) {
  // Lines anywhere, then newer lines that all start with "0" and repeat wide patterns with
  // new values: the other half of the addresses stays open while the walk piles up, so the
  // older lines go through the pattern table, the first line of the batch among them.
  std::mt19937 random(2024);
  for (int n = 4; n <= 14; ++n) {
    for (int round = 0; round < 3; ++round) {
      std::vector<TableLine> lines = random_table({n, 2 + random() % 13, 0.5, 0}, random);
      lines.front().bits = "00000000";  // the first line of the batch holds zero
      std::vector<TableLine> region = random_table({n, 4 + random() % 8, 0.7, 1}, random);
      for (std::size_t i = 0, size = region.size(); i < size; ++i) {
        TableLine sibling = region[i];  // the same X positions, other fixed bits
        for (std::size_t c = 1; c < sibling.conditions.size(); ++c)
          if (sibling.conditions[c] != 'X') sibling.conditions[c] ^= 1;
        region.push_back(sibling);
      }
      const std::size_t tail = 200 + random() % 800;
      for (std::size_t i = 0; i < tail; ++i) {
        TableLine copy = region[random() % region.size()];
        for (char& bit : copy.bits) bit = random() & 1 ? '1' : '0';
        lines.push_back(copy);
      }
      EXPECT_EQ(built(n, lines), reference(n, "5A", lines)) << n << " " << round;
    }
  }
}

TEST(ImageDifferential, MoreLinesThanOneBatch) {
  // Too many lines to keep: each is applied to the image and to the reference at once,
  // the reference testing it against every address in turn.
  std::mt19937 random(5);
  const int n = 4;
  auto image = std::make_unique<ImageTable>();
  set_address_lines(*image, n, Deciders::kTracked);
  fill_default(*image, 0x5A);
  Memory expected{std::vector<std::string>(16, "5A"), std::vector<std::int64_t>(16, -1)};
  for (std::size_t i = 0; i < kPendingLines * 2 + 1234; ++i) {
    std::vector<TableLine> one = random_table({n, 1, 0.3, 1}, random);
    StateLine line;
    ASSERT_EQ(cut_state_line(one[0].conditions + " " + one[0].bits, n, line).problem,
              LineProblem::kNone);
    apply_line(*image, line);
    const Memory alone = reference(n, "", one);
    for (int a = 0; a < 16; ++a) {
      if (alone.values[a].empty()) continue;
      expected.values[a] = alone.values[a];
      expected.deciders[a] = static_cast<std::int64_t>(i);
    }
  }
  resolve_image(*image);
  EXPECT_EQ((Memory{image_text(*image), image_deciders(*image)}), expected);
}

}  // namespace
}  // namespace stf
