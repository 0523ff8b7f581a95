#include "table/language_cover.h"

#include <algorithm>
#include <bit>

namespace stf {
namespace {

struct Covering {
  const std::vector<bool>& member;
  std::int64_t& steps;
  std::vector<Cube> cubes;

  // The cube of the values `base` | any subset of `free`, where the bits of `loose` (kept
  // at 0 in `base`) are X in what is written.
  void walk(std::uint32_t base, std::uint32_t free, std::uint32_t loose, std::uint32_t all) {
    std::uint64_t in = 0, size = 0;
    for (std::uint32_t s = free;; s = (s - 1) & free) {
      in += member[base | s];
      ++size;
      if (s == 0) break;
    }
    steps += static_cast<std::int64_t>(size);
    if (in == 0) return;
    if (in == size) {
      cubes.push_back({all & ~free & ~loose, base & ~loose});
      return;
    }
    // A bit on which both halves agree stays X.
    for (int b = 31; b >= 0; --b) {
      const std::uint32_t bit = std::uint32_t{1} << b;
      if (!(free & bit)) continue;
      const std::uint32_t rest = free & ~bit;
      bool same = true;
      for (std::uint32_t s = rest;; s = (s - 1) & rest) {
        if (member[base | s] != member[base | s | bit]) {
          same = false;
          break;
        }
        if (s == 0) break;
      }
      steps += static_cast<std::int64_t>(size / 2);
      if (same) return walk(base, rest, loose | bit, all);
    }
    std::uint32_t high = std::uint32_t{1} << 31;
    while (!(free & high)) high >>= 1;
    walk(base, free & ~high, loose, all);
    walk(base | high, free & ~high, loose, all);
  }
};

}  // namespace

std::vector<Cube> cover(const std::vector<bool>& member, int bits, std::int64_t& steps) {
  const std::uint32_t all = (std::uint32_t{1} << bits) - 1;
  Covering covering{member, steps, {}};
  covering.walk(0, all, 0, all);
  return covering.cubes;
}

std::vector<Cube> cover(const std::vector<bool>& member, int bits, Cube within,
                        std::int64_t& steps) {
  // Splitting on a line the values all share leaves one half empty: starting inside the
  // pattern skips those steps and finds the same patterns in the same order.
  const std::uint32_t all = (std::uint32_t{1} << bits) - 1;
  Covering covering{member, steps, {}};
  covering.walk(within.ones & within.care & all, all & ~within.care, 0, all);
  return covering.cubes;
}

std::vector<Cube> range_cover(std::uint32_t low, std::uint32_t high, int bits) {
  std::vector<Cube> cubes;
  range_cover(low, high, bits, cubes);
  return cubes;
}

void range_cover(std::uint32_t low, std::uint32_t high, int bits, std::vector<Cube>& cubes) {
  const std::uint32_t all = (std::uint32_t{1} << bits) - 1;
  cubes.clear();
  std::uint64_t at = low;
  while (at <= high) {
    // The largest aligned block starting at `at` that stays inside the range: as many
    // lines as `at` ends in zeros, and the rest of the range holds.
    const int size = std::min({bits, at == 0 ? bits : std::countr_zero(at),
                               static_cast<int>(std::bit_width(high - at + 1)) - 1});
    const std::uint32_t loose = (std::uint32_t{1} << size) - 1;
    cubes.push_back({all & ~loose, static_cast<std::uint32_t>(at) & ~loose});
    at += std::uint64_t{1} << size;
  }
}

void box_cover(const Cube& fixed, std::span<const BoxRange> ranges, std::vector<Cube>& cubes) {
  std::vector<Cube> product(1, fixed), blocks, next;
  for (const BoxRange& range : ranges) {
    range_cover(range.from, range.to, range.width, blocks);
    next.clear();
    intersect_cubes(product, blocks, range.low, next);
    product.swap(next);
  }
  cubes.insert(cubes.end(), product.begin(), product.end());
}

void intersect_cubes(const std::vector<Cube>& so_far, const std::vector<Cube>& field, int low,
                     std::vector<Cube>& both) {
  for (const Cube& cube : field) {
    const Cube shifted{cube.care << low, cube.ones << low};
    for (const Cube& earlier : so_far) {
      const std::uint32_t common = earlier.care & shifted.care;
      if ((earlier.ones & common) != (shifted.ones & common)) continue;
      both.push_back({earlier.care | shifted.care, earlier.ones | shifted.ones});
    }
  }
}

}  // namespace stf
