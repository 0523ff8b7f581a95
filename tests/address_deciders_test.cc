// The two ways of deciding addresses (the image table's, the block painter's) against
// the matching rule read literally, on seeded random patterns: both where both apply,
// the painter alone past 14 lines, with batches small enough that a later one paints
// over an earlier one; and rows of patterns, runs of addresses and boxes (products of
// ranges), each row numbered (some of them -1, as `unused` is), against the last row that
// matches read literally.
#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "table/address_deciders.h"
#include "tests/literal_rule.h"

namespace stf {
namespace {

// A pattern as the literal rule reads it: column 1 is the highest line.
std::string columns(const Cube& cube, int n) {
  std::string text;
  for (int k = n - 1; k >= 0; --k)
    text += (cube.care >> k) & 1 ? ((cube.ones >> k) & 1 ? '1' : '0') : 'X';
  return text;
}

std::vector<std::int32_t> literal(const std::vector<Cube>& cubes, int n) {
  std::vector<std::string> texts;
  for (const Cube& cube : cubes) texts.push_back(columns(cube, n));
  std::vector<std::int32_t> deciders(std::size_t{1} << n, -1);
  for (std::uint32_t a = 0; a < deciders.size(); ++a)
    for (std::size_t i = texts.size(); i-- > 0;)
      if (literal_match(texts[i], n, a)) {
        deciders[a] = static_cast<std::int32_t>(i);
        break;
      }
  return deciders;
}

// Patterns with X at `x_chance` per line; the top `open_lines` lines held at 0 in all
// but a few, so that some addresses stay open; repeats and a catch-all now and then.
std::vector<Cube> random_cubes(int n, std::size_t count, double x_chance, int open_lines,
                               std::mt19937& random) {
  std::uniform_real_distribution<double> chance(0, 1);
  std::vector<Cube> cubes;
  for (std::size_t i = 0; i < count; ++i) {
    if (!cubes.empty() && chance(random) < 0.05) {
      cubes.push_back(cubes[random() % cubes.size()]);
      continue;
    }
    if (chance(random) < 0.01) {
      cubes.push_back({0, 0});
      continue;
    }
    Cube cube;
    for (int k = 0; k < n; ++k) {
      const std::uint32_t bit = std::uint32_t{1} << k;
      if (k >= n - open_lines && chance(random) < 0.9) {
        cube.care |= bit;
        continue;
      }
      if (chance(random) < x_chance) continue;
      cube.care |= bit;
      if (random() & 1) cube.ones |= bit;
    }
    cubes.push_back(cube);
  }
  return cubes;
}

std::vector<std::int32_t> by_road(const std::vector<Cube>& cubes, int n, DecidingRoad road) {
  AddressDeciders deciders(n, road);
  for (const Cube& cube : cubes) deciders.add(cube);
  const AddressArray<std::int32_t> decided = deciders.finish();
  return {decided.begin(), decided.end()};
}

std::vector<std::int32_t> painted(const std::vector<Cube>& cubes, int n, std::size_t batch,
                                  std::size_t expected = 1024) {
  BlockPainter painter(n, batch, expected);
  for (std::size_t i = 0; i < cubes.size(); ++i)
    painter.add(cubes[i], static_cast<std::int32_t>(i));
  const AddressArray<std::int32_t> decided = painter.finish();
  return {decided.begin(), decided.end()};
}

TEST(AddressDeciders, BothRoadsFollowTheLiteralRule) {
  std::mt19937 random(20);
  for (int n : {1, 2, 5, 6, 7, 9, 12, 14}) {
    for (double x_chance : {0.2, 0.5, 0.9}) {
      for (std::size_t count :
           {std::size_t{0}, std::size_t{1}, std::size_t{40}, std::size_t{300}}) {
        const std::vector<Cube> cubes = random_cubes(n, count, x_chance, n / 3, random);
        const std::vector<std::int32_t> expected = literal(cubes, n);
        SCOPED_TRACE("n=" + std::to_string(n) + " x=" + std::to_string(x_chance) +
                     " patterns=" + std::to_string(count));
        EXPECT_EQ(by_road(cubes, n, DecidingRoad::kImageTable), expected);
        EXPECT_EQ(by_road(cubes, n, DecidingRoad::kBlocks), expected);
        EXPECT_EQ(painted(cubes, n, 7), expected);
        // A batch held in chunks of 1, 2, 4 ... patterns, kept from batch to batch.
        EXPECT_EQ(painted(cubes, n, 100, 1), expected);
      }
    }
  }
}

TEST(AddressDeciders, ThePainterFollowsTheLiteralRulePastFourteenLines) {
  std::mt19937 random(21);
  for (int n : {15, 17, 20}) {
    for (double x_chance : {0.3, 0.8}) {
      const std::vector<Cube> cubes = random_cubes(n, n == 20 ? 12 : 60, x_chance, 3, random);
      const std::vector<std::int32_t> expected = literal(cubes, n);
      SCOPED_TRACE("n=" + std::to_string(n) + " x=" + std::to_string(x_chance));
      EXPECT_EQ(by_road(cubes, n, DecidingRoad::kFastest), expected);
      EXPECT_EQ(painted(cubes, n, 5), expected);
    }
  }
}

// A row: patterns, runs of addresses, boxes, and the number it decides as.
struct Row {
  std::vector<Cube> cubes;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;  // from, to (not included)
  std::vector<Box> boxes;
  std::int32_t number;
};

// A box over fields of 1 to 8 lines from A0 up (so that they cross the painter's levels
// of six lines anywhere), each fixed to a pattern, a range or free; now and then a range
// of one field's every value, of one value, or of the whole space.
Box random_box(int n, std::mt19937& random) {
  Box box;
  for (int low = 0; low < n;) {
    const int width = std::min(n - low, 1 + static_cast<int>(random() % 8));
    const std::uint32_t all = (std::uint32_t{1} << width) - 1;
    std::uint32_t a = static_cast<std::uint32_t>(random()) & all,
                  b = static_cast<std::uint32_t>(random()) & all;
    if (a > b) std::swap(a, b);
    switch (random() % 8) {
      case 0:
        box.fixed.care |= (static_cast<std::uint32_t>(random()) & all) << low;
        box.fixed.ones |= (static_cast<std::uint32_t>(random()) & all) << low & box.fixed.care;
        break;
      case 1:
        break;
      case 2:
        box.ranges.push_back({0, all, static_cast<std::uint8_t>(low),
                              static_cast<std::uint8_t>(width)});
        break;
      default:
        if (random() % 9 == 0) b = a;
        box.ranges.push_back({a, b, static_cast<std::uint8_t>(low),
                              static_cast<std::uint8_t>(width)});
    }
    low += width;
  }
  return box;
}

bool in_box(const Box& box, std::uint32_t address) {
  if ((address & box.fixed.care) != box.fixed.ones) return false;
  for (const BoxRange& range : box.ranges) {
    const std::uint32_t v = address >> range.low & ((std::uint32_t{1} << range.width) - 1);
    if (v < range.from || v > range.to) return false;
  }
  return true;
}

// Rows of a few patterns or runs; a run now and then cut into adjacent pieces (which the
// painter joins again), or starting where the row before ends.
std::vector<Row> random_rows(int n, std::size_t count, std::mt19937& random) {
  const std::uint32_t size = std::uint32_t{1} << n;
  std::vector<Row> rows;
  for (std::size_t i = 0; i < count; ++i) {
    Row row;
    row.number = random() % 5 == 0 ? -1 : static_cast<std::int32_t>(i);
    const int items = 1 + static_cast<int>(random() % 3);
    for (int k = 0; k < items; ++k) {
      if (random() % 3 == 0) {
        row.boxes.push_back(random_box(n, random));
        continue;
      }
      if (random() % 2) {
        row.cubes.push_back(random_cubes(n, 1, 0.5, 0, random)[0]);
        continue;
      }
      // Now and then where the row before ends, which only a row of one number may join.
      const bool on = !rows.empty() && !rows.back().runs.empty() && random() % 3 == 0 &&
                      rows.back().runs.back().second < size;
      const std::uint32_t from =
          on ? rows.back().runs.back().second : static_cast<std::uint32_t>(random() % size);
      const std::uint32_t to = std::min(size, from + 1 + static_cast<std::uint32_t>(random() % (size / 4 + 1)));
      if (random() % 3 == 0 && to - from >= 2) {
        const std::uint32_t cut = from + 1 + static_cast<std::uint32_t>(random() % (to - from - 1));
        row.runs.push_back({from, cut});
        row.runs.push_back({cut, to});
      } else {
        row.runs.push_back({from, to});
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<std::int32_t> literal_rows(const std::vector<Row>& rows, int n) {
  std::vector<std::int32_t> deciders(std::size_t{1} << n, -1);
  for (std::uint32_t a = 0; a < deciders.size(); ++a)
    for (std::size_t i = rows.size(); i-- > 0;) {
      bool matches = false;
      for (const Cube& cube : rows[i].cubes)
        matches = matches || literal_match(columns(cube, n), n, a);
      for (const auto& [from, to] : rows[i].runs) matches = matches || (from <= a && a < to);
      for (const Box& box : rows[i].boxes) matches = matches || in_box(box, a);
      if (matches) {
        deciders[a] = rows[i].number;
        break;
      }
    }
  return deciders;
}

// Each row's patterns at once, then its runs and its boxes; or, through the painter with a
// small batch, a pattern at a time.
std::vector<std::int32_t> rows_by_road(const std::vector<Row>& rows, int n, DecidingRoad road) {
  AddressDeciders deciders(n, road);
  for (const Row& row : rows) {
    deciders.add(row.cubes, row.number);
    for (const auto& [from, to] : row.runs) deciders.add_run(from, to, row.number);
    for (const Box& box : row.boxes) deciders.add_box(box, row.number);
  }
  const AddressArray<std::int32_t> decided = deciders.finish();
  return {decided.begin(), decided.end()};
}

std::vector<std::int32_t> rows_painted(const std::vector<Row>& rows, int n, std::size_t batch,
                                       std::size_t expected = 1024,
                                       std::uint64_t idle_words = kBoxIdleWords,
                                       std::uint64_t idle_share = kBoxIdleShare) {
  BlockPainter painter(n, batch, expected, idle_words, idle_share);
  for (const Row& row : rows) {
    for (const Cube& cube : row.cubes) painter.add(cube, row.number);
    for (const auto& [from, to] : row.runs) painter.add_run(from, to, row.number);
    for (const Box& box : row.boxes) painter.add_box(box.fixed, box.ranges, row.number);
  }
  const AddressArray<std::int32_t> decided = painter.finish();
  return {decided.begin(), decided.end()};
}

TEST(AddressDeciders, RowsOfPatternsRunsAndBoxesFollowTheLiteralRule) {
  std::mt19937 random(28);
  for (int n : {1, 3, 6, 7, 12, 13, 14, 15, 18, 20}) {
    for (std::size_t count : {std::size_t{1}, std::size_t{5}, std::size_t{60}}) {
      const std::vector<Row> rows = random_rows(n, n >= 18 ? count / 4 + 1 : count, random);
      const std::vector<std::int32_t> expected = literal_rows(rows, n);
      SCOPED_TRACE("n=" + std::to_string(n) + " rows=" + std::to_string(rows.size()));
      if (n <= 14) {
        EXPECT_EQ(rows_by_road(rows, n, DecidingRoad::kImageTable), expected);
      }
      EXPECT_EQ(rows_by_road(rows, n, DecidingRoad::kBlocks), expected);
      EXPECT_EQ(rows_painted(rows, n, 3), expected);
      EXPECT_EQ(rows_painted(rows, n, 50, 1), expected);  // runs joined across chunks
    }
  }
}

// Rows of one box each, many of them partly decided by newer ones, some of them an older
// row's box again (which the painter passes over once it has painted it) or its fixed
// lines with other ranges, at sizes where the painter's levels hold from one line to six:
// the painter (painting boxes whole, or as their patterns once boxes have found open
// words), and the image table's patterns of each box (box_cover), against the literal
// rule.
TEST(AddressDeciders, BoxesFollowTheLiteralRule) {
  std::mt19937 random(29);
  for (int n : {1, 4, 6, 8, 11, 13, 14, 17, 19, 20}) {
    for (int round = 0; round < (n >= 17 ? 1 : 4); ++round) {
      std::vector<Row> rows;
      for (int r = 0; r < (n >= 17 ? 12 : 50); ++r) {
        Box box = random_box(n, random);
        if (r > 0 && random() % 4 == 0) {
          box = rows[random() % rows.size()].boxes[0];
          if (random() % 2 && !box.ranges.empty()) {
            BoxRange& range = box.ranges[random() % box.ranges.size()];
            range.from = range.to = range.from + (range.from < range.to);
          }
        }
        rows.push_back({{}, {}, {box}, random() % 7 == 0 ? -1 : r});
      }
      const std::vector<std::int32_t> expected = literal_rows(rows, n);
      SCOPED_TRACE("n=" + std::to_string(n) + " round " + std::to_string(round));
      if (n <= 14) {
        EXPECT_EQ(rows_by_road(rows, n, DecidingRoad::kImageTable), expected);
      }
      EXPECT_EQ(rows_by_road(rows, n, DecidingRoad::kBlocks), expected);
      EXPECT_EQ(rows_painted(rows, n, 4), expected);  // a box's ranges count in the batch
      // Boxes as their patterns from the first, and from a few open words on.
      EXPECT_EQ(rows_painted(rows, n, 1000, 1024, 0, 0), expected);
      EXPECT_EQ(rows_painted(rows, n, 1000, 1024, 3, 1), expected);
    }
  }
}

}  // namespace
}  // namespace stf
