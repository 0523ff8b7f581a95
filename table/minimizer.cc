#include "table/minimizer.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "table/bits.h"

namespace stf {
namespace {

// Address visits the growth of patterns may take in all: some tenths of a second. A
// pattern that meets the bound stays as it is, which is still right, only narrower.
constexpr std::uint64_t kGrowthWork = std::uint64_t{1} << 26;

// A set of addresses as fixed address bits `value` and free bits `free` (value has none
// of free's bits): address bits, not columns.
struct Cube {
  std::uint32_t value = 0;
  std::uint32_t free = 0;
};

// Calls visit(address) for each address of the cube, the free bits' subsets counted down.
template <typename Visit>
void for_each_address(const Cube& cube, Visit visit) {
  for (std::uint32_t s = cube.free;; s = (s - 1) & cube.free) {
    visit(cube.value | s);
    if (s == 0) break;
  }
}

// The work of one value's group: its addresses are those of rank `rank`; a pattern of it
// may take any address of that rank or a later one.
class GroupCover {
 public:
  GroupCover(const std::vector<std::uint16_t>& ranks, std::vector<std::uint16_t>& times, int n,
             std::uint64_t& work)
      : ranks_(ranks), times_(times), n_(n), work_(work) {}

  // The patterns of the group, irredundant, in address order.
  std::vector<Cube> cover(std::uint16_t rank, const std::vector<std::uint32_t>& addresses) {
    rank_ = rank;
    // The addresses with the fewest ways to grow first: what must be covered narrowly is,
    // and the wider patterns of the easy ones come after and take over what they can.
    std::vector<std::pair<int, std::uint32_t>> seeds;
    seeds.reserve(addresses.size());
    for (std::uint32_t a : addresses) {
      int ways = 0;
      for (int bit = 0; bit < n_; ++bit) ways += allowed(a ^ (std::uint32_t{1} << bit));
      seeds.emplace_back(ways, a);
    }
    std::sort(seeds.begin(), seeds.end());
    std::vector<Cube> cubes;
    for (const auto& [ways, seed] : seeds) {
      if (times_[seed] != 0) continue;
      const Cube cube = grown(seed);
      for_each_address(cube, [&](std::uint32_t a) { times_[a] += ranks_[a] == rank_; });
      cubes.push_back(cube);
    }
    drop_redundant(cubes);
    std::sort(cubes.begin(), cubes.end(),
              [](const Cube& x, const Cube& y) { return x.value < y.value; });
    return cubes;
  }

 private:
  bool allowed(std::uint32_t address) const { return ranks_[address] >= rank_; }

  // The seed grown one address bit at a time while every address stays allowed, each time
  // by the bit that brings in the most of the group's addresses not yet covered.
  Cube grown(std::uint32_t seed) const {
    Cube cube{seed, 0};
    const std::uint32_t all = (std::uint32_t{1} << n_) - 1;
    while (work_ < kGrowthWork) {
      int best_bit = -1;
      std::uint32_t best_gain = 0;
      for (int bit = n_ - 1; bit >= 0; --bit) {
        const std::uint32_t flip = std::uint32_t{1} << bit;
        if (cube.free & flip) continue;
        std::uint32_t gain = 0;
        bool fits = true;
        const Cube half{cube.value ^ flip, cube.free};
        work_ += std::uint64_t{1} << count_bits(cube.free);
        for (std::uint32_t s = half.free;; s = (s - 1) & half.free) {
          const std::uint32_t a = half.value | s;
          if (!allowed(a)) {
            fits = false;
            break;
          }
          gain += ranks_[a] == rank_ && times_[a] == 0;
          if (s == 0) break;
        }
        if (fits && (best_bit < 0 || gain > best_gain)) {
          best_bit = bit;
          best_gain = gain;
        }
      }
      if (best_bit < 0) break;
      cube.free |= std::uint32_t{1} << best_bit;
      cube.value &= ~cube.free & all;
    }
    return cube;
  }

  // Drops, narrowest first, each pattern whose own addresses the others cover too.
  void drop_redundant(std::vector<Cube>& cubes) const {
    std::vector<std::size_t> order(cubes.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
      return count_bits(cubes[x].free) < count_bits(cubes[y].free);
    });
    std::vector<bool> dropped(cubes.size(), false);
    for (std::size_t i : order) {
      bool needed = false;
      for_each_address(cubes[i], [&](std::uint32_t a) {
        needed |= ranks_[a] == rank_ && times_[a] < 2;
      });
      if (needed) continue;
      dropped[i] = true;
      for_each_address(cubes[i], [&](std::uint32_t a) { times_[a] -= ranks_[a] == rank_; });
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < cubes.size(); ++i)
      if (!dropped[i]) cubes[kept++] = cubes[i];
    cubes.resize(kept);
  }

  const std::vector<std::uint16_t>& ranks_;
  std::vector<std::uint16_t>& times_;  // per address of the group: patterns covering it
  const int n_;
  std::uint64_t& work_;
  std::uint16_t rank_ = 0;
};

}  // namespace

MadeTable make_table(std::span<const std::uint8_t> values, int n) {
  MadeTable table;
  table.address_line_count = n;
  const std::uint32_t size = std::uint32_t{1} << n;
  // Values by falling frequency, the lower value first among equals: the default is the
  // first, and the rarest come last, where their lines can be narrow.
  std::array<std::uint32_t, 256> frequency{};
  for (std::uint32_t a = 0; a < size; ++a) ++frequency[values[a]];
  std::vector<std::uint8_t> order;
  for (int v = 0; v < 256; ++v)
    if (frequency[v] != 0) order.push_back(static_cast<std::uint8_t>(v));
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint8_t x, std::uint8_t y) { return frequency[x] > frequency[y]; });
  table.default_value = order[0];
  if (order.size() == 1) {
    // A table needs a line: one over every address, setting what the default holds.
    table.lines.push_back({Pattern{0, 0}, table.default_value});
    return table;
  }
  std::array<std::uint16_t, 256> rank_of{};
  for (std::size_t r = 0; r < order.size(); ++r) rank_of[order[r]] = static_cast<std::uint16_t>(r);
  std::vector<std::uint16_t> ranks(size);
  std::vector<std::vector<std::uint32_t>> addresses(order.size());
  for (std::uint32_t a = 0; a < size; ++a) {
    ranks[a] = rank_of[values[a]];
    addresses[ranks[a]].push_back(a);
  }
  std::vector<std::uint16_t> times(size, 0);
  std::uint64_t work = 0;
  GroupCover group(ranks, times, n, work);
  const std::uint32_t all = size - 1;
  for (std::size_t r = 1; r < order.size(); ++r)
    for (const Cube& cube : group.cover(static_cast<std::uint16_t>(r), addresses[r]))
      table.lines.push_back(
          {Pattern{reverse_bits(~cube.free & all, n), reverse_bits(cube.value, n)}, order[r]});
  return table;
}

}  // namespace stf
