// One group of lines per value, the groups in an order of the values: the first value is
// the default, and a value's patterns may spread over the addresses of every later value,
// since later lines overwrite them, but never over an earlier value's. The order starts
// by falling frequency (the rarest last, where their lines can be narrow), and from a few
// orders of the values themselves, and is improved by swapping neighbours while that
// shortens the table.
//
// A value's patterns are grown from seed addresses, the hardest first (fewest allowed
// neighbours), one address bit at a time while every address stays allowed, each time by
// the bit that brings in the most of the value's addresses not yet covered; then, the
// narrowest first, each pattern whose own addresses the others cover too is dropped.
// Against this table stand the shortest table of a tree of cubes (table/tree_table), or
// where that is too large to make, the two shortest tables of blocks (table/split_table). Each
// is widened where that changes nothing, the shortest is kept, and each of its lines is
// narrowed to the smallest pattern that holds the addresses it decides.
#include "table/minimizer.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

#include "table/bits.h"
#include "table/split_table.h"
#include "table/state_line.h"
#include "table/tree_table.h"

namespace stf {
namespace {

// Address visits the growth of one table's patterns may take (a tenth of a second). Past
// it patterns stay as they are, which is still right, only narrower.
constexpr std::uint64_t kGrowthWork = std::uint64_t{1} << 26;

// Address visits the search for a better order of the values may take, all tables tried
// together (under a second).
constexpr std::uint64_t kSearchWork = std::uint64_t{1} << 27;

// A set of addresses as fixed address bits `value` and free bits `free` (value has none
// of free's bits): address bits, not columns.
struct Cube {
  std::uint32_t value = 0;
  std::uint32_t free = 0;
};

// Calls visit(address) for each address of the cube.
template <typename Visit>
void for_each_address(const Cube& cube, Visit visit) {
  for (std::uint32_t s = cube.free;; s = (s - 1) & cube.free) {
    visit(cube.value | s);
    if (s == 0) break;
  }
}

// The cube grown while allowed(address) holds for all of it, one bit at a time, by the bit that
// adds the most addresses for which wanted(address) holds.
template <typename Allowed, typename Wanted>
Cube grown(Cube cube, int n, Allowed allowed, Wanted wanted, std::uint64_t& work) {
  while (work < kGrowthWork) {
    int best_bit = -1;
    std::uint32_t best_gain = 0;
    for (int bit = n - 1; bit >= 0; --bit) {
      const std::uint32_t flip = std::uint32_t{1} << bit;
      if (cube.free & flip) continue;
      work += std::uint64_t{1} << count_bits(cube.free);
      std::uint32_t gain = 0;
      bool fits = true;
      const std::uint32_t half = (cube.value ^ flip) & ~cube.free;
      for (std::uint32_t s = cube.free;; s = (s - 1) & cube.free) {
        if (!allowed(half | s)) {
          fits = false;
          break;
        }
        gain += wanted(half | s);
        if (s == 0) break;
      }
      if (fits && (best_bit < 0 || gain > best_gain)) {
        best_bit = bit;
        best_gain = gain;
      }
    }
    if (best_bit < 0) break;
    cube.free |= std::uint32_t{1} << best_bit;
    cube.value &= ~cube.free;
  }
  return cube;
}

// The addresses by how few allowed neighbours they have: the seeds in the order to grow.
template <typename Allowed>
std::vector<std::uint32_t> hardest_first(const std::vector<std::uint32_t>& addresses, int n,
                                         Allowed allowed) {
  std::vector<std::pair<int, std::uint32_t>> seeds;
  seeds.reserve(addresses.size());
  for (std::uint32_t a : addresses) {
    int ways = 0;
    for (int bit = 0; bit < n; ++bit) ways += allowed(a ^ (std::uint32_t{1} << bit));
    seeds.emplace_back(ways, a);
  }
  std::sort(seeds.begin(), seeds.end());
  std::vector<std::uint32_t> order;
  order.reserve(seeds.size());
  for (const auto& seed : seeds) order.push_back(seed.second);
  return order;
}

// A line being made: its addresses, and its value.
struct CubeLine {
  Cube cube;
  std::uint8_t value = 0;
};

// A table in the making: the default and the lines in file order.
struct Made {
  std::uint8_t default_value = 0;
  std::vector<CubeLine> lines;
};

// Values by falling frequency, the lower value first among equals.
std::vector<std::uint8_t> by_frequency(std::span<const std::uint8_t> values) {
  std::array<std::uint32_t, 256> frequency{};
  for (std::uint8_t v : values) ++frequency[v];
  std::vector<std::uint8_t> order;
  for (int v = 0; v < 256; ++v)
    if (frequency[v] != 0) order.push_back(static_cast<std::uint8_t>(v));
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint8_t x, std::uint8_t y) { return frequency[x] > frequency[y]; });
  return order;
}

// The table by groups of one value each (see the top of the file).
Made by_groups(std::span<const std::uint8_t> values, int n, const std::vector<std::uint8_t>& order,
               std::uint64_t& work) {
  const std::uint32_t size = std::uint32_t{1} << n;
  std::array<std::uint16_t, 256> rank_of{};
  for (std::size_t r = 0; r < order.size(); ++r) rank_of[order[r]] = static_cast<std::uint16_t>(r);
  std::vector<std::uint16_t> ranks(size);
  std::vector<std::vector<std::uint32_t>> addresses(order.size());
  for (std::uint32_t a = 0; a < size; ++a) {
    ranks[a] = rank_of[values[a]];
    addresses[ranks[a]].push_back(a);
  }
  std::vector<std::uint16_t> times(size, 0);  // of a group's addresses: patterns covering them
  Made made{order[0], {}};
  for (std::uint16_t rank = 1; rank < order.size(); ++rank) {
    const auto allowed = [&](std::uint32_t a) { return ranks[a] >= rank; };
    const auto own = [&](std::uint32_t a) { return ranks[a] == rank; };
    std::vector<Cube> cubes;
    for (std::uint32_t seed : hardest_first(addresses[rank], n, allowed)) {
      if (times[seed] != 0) continue;
      const Cube cube = grown(
          {seed, 0}, n, allowed, [&](std::uint32_t a) { return own(a) && times[a] == 0; }, work);
      for_each_address(cube, [&](std::uint32_t a) { times[a] += own(a); });
      cubes.push_back(cube);
    }
    // The narrowest first, each pattern whose own addresses the others cover too goes.
    std::stable_sort(cubes.begin(), cubes.end(), [](const Cube& x, const Cube& y) {
      return count_bits(x.free) < count_bits(y.free);
    });
    std::vector<Cube> kept;
    for (const Cube& cube : cubes) {
      bool needed = false;
      for_each_address(cube, [&](std::uint32_t a) { needed |= own(a) && times[a] < 2; });
      if (needed)
        kept.push_back(cube);
      else
        for_each_address(cube, [&](std::uint32_t a) { times[a] -= own(a); });
    }
    std::sort(kept.begin(), kept.end(),
              [](const Cube& x, const Cube& y) { return x.value < y.value; });
    for (const Cube& cube : kept) made.lines.push_back({cube, order[rank]});
  }
  return made;
}

// Widens each line, first to last, over the addresses where it changes nothing: those a
// later line decides, and those of its own value an earlier line or the default holds;
// the earlier lines left deciding nothing go. Within a bound on the work.
void widen(Made& made, std::span<const std::uint8_t> values, int n) {
  const std::uint32_t size = std::uint32_t{1} << n;
  constexpr std::int32_t kByDefault = -1;
  std::vector<std::int32_t> decider(size, kByDefault);
  std::vector<std::uint32_t> decides(made.lines.size(), 0);
  for (std::size_t i = 0; i < made.lines.size(); ++i)
    for_each_address(made.lines[i].cube, [&](std::uint32_t a) {
      if (decider[a] != kByDefault) --decides[static_cast<std::size_t>(decider[a])];
      decider[a] = static_cast<std::int32_t>(i);
      ++decides[i];
    });
  std::uint64_t work = 0;
  for (std::size_t i = 0; i < made.lines.size() && work < kGrowthWork; ++i) {
    if (decides[i] == 0) continue;
    const std::int32_t self = static_cast<std::int32_t>(i);
    const std::uint8_t v = made.lines[i].value;
    const auto harmless = [&](std::uint32_t a) {
      return decider[a] > self || values[a] == v;  // an own-value address is decided earlier
    };
    const auto taken = [&](std::uint32_t a) { return decider[a] < self; };
    CubeLine& line = made.lines[i];
    line.cube = grown(line.cube, n, harmless, taken, work);
    for_each_address(line.cube, [&](std::uint32_t a) {
      if (decider[a] >= self) return;
      if (decider[a] != kByDefault) --decides[static_cast<std::size_t>(decider[a])];
      decider[a] = self;
      ++decides[i];
    });
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < made.lines.size(); ++i)
    if (decides[i] != 0) made.lines[kept++] = made.lines[i];
  made.lines.resize(kept);
}

// Narrows each line to the smallest pattern holding the addresses it decides: what it
// gives up is decided by a later line either way, and a narrow line says more to a reader.
void narrow(std::vector<CubeLine>& lines, int n) {
  const std::uint32_t size = std::uint32_t{1} << n;
  std::vector<std::uint32_t> all_ones(lines.size(), size - 1), any_ones(lines.size(), 0);
  std::vector<bool> decided(size, false), decides(lines.size(), false);
  for (std::size_t i = lines.size(); i-- > 0;)
    for_each_address(lines[i].cube, [&](std::uint32_t a) {
      if (decided[a]) return;
      decided[a] = decides[i] = true;
      all_ones[i] &= a;
      any_ones[i] |= a;
    });
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (decides[i]) lines[i].cube = {all_ones[i], all_ones[i] ^ any_ones[i]};
}

// The table of the best order found from `order`: two neighbours change places (the first
// two: the default changes) wherever that makes the table shorter, pass after pass, until
// none does or `budget` address visits are spent.
Made searched_order(std::span<const std::uint8_t> values, int n, std::vector<std::uint8_t>& order,
                    std::uint64_t budget) {
  std::uint64_t work = 0;
  Made best = by_groups(values, n, order, work);
  for (bool better = true; better && work < budget;) {
    better = false;
    for (std::size_t i = 0; i + 1 < order.size() && work < budget; ++i) {
      std::swap(order[i], order[i + 1]);
      std::uint64_t tried_work = 0;
      Made tried = by_groups(values, n, order, tried_work);
      work += tried_work + values.size();
      if (tried.lines.size() < best.lines.size()) {
        best = std::move(tried);
        better = true;
      } else {
        std::swap(order[i], order[i + 1]);
      }
    }
  }
  return best;
}

}  // namespace

MadeTable make_table(std::span<const std::uint8_t> values, int n) {
  const std::vector<std::uint8_t> order = by_frequency(values);
  MadeTable table{n, order[0], {}};
  if (order.size() == 1) {
    // A table needs a line: one over every address, setting what the default holds.
    table.lines.push_back({Pattern{0, 0}, table.default_value});
    return table;
  }
  if (n < kMinAddressLines) {
    // A table in the language may have fewer lines than the search works on; its few
    // addresses that do not hold the default take a line each.
    const std::uint32_t columns = (std::uint32_t{1} << n) - 1;
    for (std::uint32_t a = 0; a < values.size(); ++a)
      if (values[a] != table.default_value)
        table.lines.push_back({Pattern{columns, reverse_bits(a, n)}, values[a]});
    return table;
  }
  // The order of the values, searched from a few starts: by frequency, and by the values'
  // own order, up, down, and outwards from the middle one (tables of a function, where
  // neighbouring values lie side by side); each start has its share of the work.
  std::vector<std::vector<std::uint8_t>> starts(4, order);
  std::sort(starts[1].begin(), starts[1].end());
  std::sort(starts[2].rbegin(), starts[2].rend());
  const int middle = starts[1][starts[1].size() / 2];
  std::stable_sort(starts[3].begin(), starts[3].end(), [&](std::uint8_t x, std::uint8_t y) {
    return std::abs(x - middle) < std::abs(y - middle);
  });
  std::vector<Made> made(1);
  for (std::vector<std::uint8_t>& start : starts) {
    Made searched = searched_order(values, n, start, kSearchWork / starts.size());
    if (made[0].lines.empty() || searched.lines.size() < made[0].lines.size())
      made[0] = std::move(searched);
  }
  // The tables of blocks, halved from either end of the address, and the table of a tree
  // of cubes where it can be made (it is never longer than those).
  std::vector<MadeTable> others;
  if (std::optional<MadeTable> tree = tree_table(values, n)) {
    others.push_back(std::move(*tree));
  } else {
    for (const SplitOrder split : {SplitOrder::kHighBitFirst, SplitOrder::kLowBitFirst})
      others.push_back(split_table(values, n, split));
  }
  const std::uint32_t all = (std::uint32_t{1} << n) - 1;
  for (const MadeTable& other : others) {
    Made& lines = made.emplace_back(Made{other.default_value, {}});
    for (const MadeLine& line : other.lines)
      lines.lines.push_back(
          {{reverse_bits(line.pattern.ones, n), ~reverse_bits(line.pattern.care, n) & all},
           line.value});
  }
  // Each widened, the shortest kept.
  Made best;
  for (Made& lines : made) {
    widen(lines, values, n);
    if (best.lines.empty() || lines.lines.size() < best.lines.size()) best = std::move(lines);
  }
  narrow(best.lines, n);
  table.default_value = best.default_value;
  for (const CubeLine& line : best.lines)
    table.lines.push_back(
        {Pattern{reverse_bits(~line.cube.free & all, n), reverse_bits(line.cube.value, n)},
         line.value});
  return table;
}

}  // namespace stf
