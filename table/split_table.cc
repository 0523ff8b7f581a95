#include "table/split_table.h"

#include <algorithm>
#include <array>
#include <vector>

#include "table/bits.h"

namespace stf {
namespace {

// Lines a block needs, per value it holds before them: block b of level L is the 2^L
// addresses (in the order's numbering) from b << L, and its entries are cost[b * 256 + d].
using Level = std::vector<std::uint16_t>;

// The costs of level L's blocks from level L-1's (level 0: one address, no line when it
// holds its value already).
Level next_level(const Level& below, std::size_t blocks) {
  Level level(blocks * 256);
  std::array<std::uint16_t, 256> both;
  for (std::size_t b = 0; b < blocks; ++b) {
    const std::uint16_t* low = &below[(2 * b) * 256];
    const std::uint16_t* high = &below[(2 * b + 1) * 256];
    std::uint16_t fewest = UINT16_MAX;
    for (int d = 0; d < 256; ++d) {
      both[d] = static_cast<std::uint16_t>(low[d] + high[d]);
      fewest = std::min(fewest, both[d]);
    }
    std::uint16_t* cost = &level[b * 256];
    for (int d = 0; d < 256; ++d)
      cost[d] = std::min<std::uint16_t>(both[d], static_cast<std::uint16_t>(fewest + 1));
  }
  return level;
}

// Writes the lines of block b of level L over held value d, in file order.
struct Writer {
  const std::vector<Level>& levels;
  std::span<const std::uint8_t> ordered;  // the values in the order's numbering
  int n;
  SplitOrder order;
  MadeTable& table;

  void block(int level, std::size_t b, int d) {
    if (level == 0) {
      if (ordered[b] != d) line(0, b, ordered[b]);
      return;
    }
    const Level& below = levels[level - 1];
    const auto both = [&](int w) { return below[2 * b * 256 + w] + below[(2 * b + 1) * 256 + w]; };
    if (levels[level][b * 256 + d] != both(d)) {
      int w = 0;
      for (int v = 1; v < 256; ++v)
        if (both(v) < both(w)) w = v;
      line(level, b, w);
      d = w;
    }
    block(level - 1, 2 * b, d);
    block(level - 1, 2 * b + 1, d);
  }

  // The line over the block: in column order the first n - level columns are fixed.
  void line(int level, std::size_t b, int value) {
    const std::uint32_t fixed = static_cast<std::uint32_t>(b);  // the block's upper bits
    const int k = n - level;
    std::uint32_t care = 0, ones = 0;
    for (int i = 0; i < k; ++i) {
      // Bit k-1-i of `fixed` is the i-th bit taken: column i+1, or column n-i.
      const int column = order == SplitOrder::kHighBitFirst ? i : n - 1 - i;
      care |= std::uint32_t{1} << column;
      ones |= ((fixed >> (k - 1 - i)) & 1) << column;
    }
    table.lines.push_back({Pattern{care, ones}, static_cast<std::uint8_t>(value)});
  }
};

}  // namespace

MadeTable split_table(std::span<const std::uint8_t> values, int n, SplitOrder order) {
  const std::size_t size = std::size_t{1} << n;
  // In the order's numbering the bits taken first are the high ones.
  std::vector<std::uint8_t> ordered(size);
  for (std::uint32_t a = 0; a < size; ++a)
    ordered[order == SplitOrder::kHighBitFirst ? a : reverse_bits(a, n)] = values[a];
  std::vector<Level> levels;
  Level first(size * 256);
  for (std::size_t a = 0; a < size; ++a)
    for (int d = 0; d < 256; ++d) first[a * 256 + d] = ordered[a] != d;
  levels.push_back(std::move(first));
  for (int level = 1; level <= n; ++level)
    levels.push_back(next_level(levels.back(), size >> level));
  MadeTable table{n, 0, {}};
  const Level& top = levels[n];
  for (int d = 1; d < 256; ++d)
    if (top[d] < top[table.default_value]) table.default_value = static_cast<std::uint8_t>(d);
  Writer{levels, ordered, n, order, table}.block(n, 0, table.default_value);
  return table;
}

}  // namespace stf
