#include "table/tree_table.h"

#include <algorithm>
#include <array>
#include <vector>

#include "table/bits.h"

namespace stf {
namespace {

// A cube by its number over {0, 1, X}^N (pattern_code: digit j for column j+1, 2 for X);
// its halves by an X digit of weight 3^j are the numbers with 0 and 1 there.
struct Cubes {
  int n;
  std::size_t m;                       // distinct values
  std::vector<std::uint8_t> value_of;  // value index to byte
  std::vector<std::uint16_t> cost;     // cube * m + held value index: fewest lines

  // The fewest lines of the cube over held value w when no line covers all of it: the
  // best split, and which X digit's weight gives it.
  std::pair<std::uint32_t, std::uint32_t> split(std::uint32_t code, std::size_t w) const {
    std::uint32_t fewest = UINT32_MAX, by = 0;
    std::uint32_t rest = code;
    for (std::uint32_t weight = 1, j = 0; j < static_cast<std::uint32_t>(n); ++j, weight *= 3) {
      const std::uint32_t digit = rest % 3;
      rest /= 3;
      if (digit != 2) continue;
      const std::uint32_t both =
          std::uint32_t{cost[(code - 2 * weight) * m + w]} + cost[(code - weight) * m + w];
      if (both < fewest) {
        fewest = both;
        by = weight;
      }
    }
    return {fewest, by};
  }
};

// Writes the lines of the cube over held value index d, in file order.
void write(const Cubes& cubes, std::uint32_t code, std::size_t d, std::size_t leaf_value,
           MadeTable& table, std::span<const std::uint8_t> values) {
  const int n = cubes.n;
  std::uint32_t care = 0, ones = 0, rest = code;
  for (int j = 0; j < n; ++j, rest /= 3) {
    if (rest % 3 == 2) continue;
    care |= std::uint32_t{1} << j;
    ones |= (rest % 3) << j;
  }
  const auto line = [&](std::size_t w) {
    table.lines.push_back({Pattern{care, ones}, cubes.value_of[w]});
  };
  if (care == (std::uint32_t{1} << n) - 1) {
    if (leaf_value != d) line(leaf_value);
    return;
  }
  if (cubes.cost[code * cubes.m + d] != cubes.split(code, d).first) {
    std::size_t best = 0;
    for (std::size_t w = 1; w < cubes.m; ++w)
      if (cubes.split(code, w).first < cubes.split(code, best).first) best = w;
    line(best);
    d = best;
  }
  const std::uint32_t weight = cubes.split(code, d).second;
  for (const std::uint32_t half : {code - 2 * weight, code - weight}) {
    std::uint32_t half_ones = 0, digits = half;
    bool leaf = true;
    for (int j = 0; j < n; ++j, digits /= 3) {
      leaf = leaf && digits % 3 != 2;
      half_ones |= (digits % 3 == 1 ? 1u : 0u) << j;
    }
    std::size_t v = 0;
    if (leaf) {
      const std::uint8_t byte = values[reverse_bits(half_ones, n)];
      v = static_cast<std::size_t>(std::find(cubes.value_of.begin(), cubes.value_of.end(), byte) -
                                   cubes.value_of.begin());
    }
    write(cubes, half, d, v, table, values);
  }
}

}  // namespace

std::optional<MadeTable> tree_table(std::span<const std::uint8_t> values, int n) {
  std::array<int, 256> index;
  index.fill(-1);
  Cubes cubes{n, 0, {}, {}};
  for (std::uint8_t byte : values)
    if (index[byte] < 0) {
      index[byte] = static_cast<int>(cubes.value_of.size());
      cubes.value_of.push_back(byte);
    }
  cubes.m = cubes.value_of.size();
  const std::uint32_t count = power_of_three(n);
  if (std::uint64_t{count} * cubes.m > kTreeEntries) return std::nullopt;
  cubes.cost.resize(std::size_t{count} * cubes.m);
  std::vector<std::uint32_t> split(cubes.m);
  // Halves have smaller numbers than their cube: in increasing order they come first.
  for (std::uint32_t code = 0; code < count; ++code) {
    std::uint16_t* cost = &cubes.cost[std::size_t{code} * cubes.m];
    std::uint32_t ones = 0, rest = code;
    bool leaf = true;
    for (int j = 0; j < n; ++j, rest /= 3) {
      leaf = leaf && rest % 3 != 2;
      ones |= (rest % 3 == 1 ? 1u : 0u) << j;
    }
    if (leaf) {
      const int v = index[values[reverse_bits(ones, n)]];
      for (std::size_t w = 0; w < cubes.m; ++w) cost[w] = static_cast<int>(w) != v;
      continue;
    }
    std::uint32_t fewest = UINT32_MAX;
    for (std::size_t w = 0; w < cubes.m; ++w) {
      split[w] = cubes.split(code, w).first;
      fewest = std::min(fewest, split[w]);
    }
    for (std::size_t w = 0; w < cubes.m; ++w)
      cost[w] = static_cast<std::uint16_t>(std::min(split[w], fewest + 1));
  }
  const std::uint32_t all = count - 1;  // every digit X
  std::size_t d = 0;
  for (std::size_t w = 1; w < cubes.m; ++w)
    if (cubes.cost[std::size_t{all} * cubes.m + w] < cubes.cost[std::size_t{all} * cubes.m + d])
      d = w;
  MadeTable table{n, cubes.value_of[d], {}};
  write(cubes, all, d, 0, table, values);
  return table;
}

}  // namespace stf
