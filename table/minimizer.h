// A memory image written back as a short table: a default and state table lines, where the
// last matching line wins. The lines come in groups of one value each, the values in an
// order searched for a short table (the rarer ones later, to begin with); a value's lines
// may spread over the addresses of every later value, since those lines overwrite them,
// and never over an earlier value's. Each group is a cover of its value's addresses grown
// greedily from the hardest address out, then rid of the patterns the others cover; or
// the shortest table of blocks (table/split_table), where that is shorter. The result is
// exact by construction; whoever writes it checks it through the image method.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "table/pattern.h"

namespace stf {

/// One state table line of a table made from an image.
struct MadeLine {
  Pattern pattern;         ///< its conditions, in columns (bit j for column j+1)
  std::uint8_t value = 0;  ///< the byte it sets
};

/// A table made from an image: N, the default and the lines in file order.
struct MadeTable {
  int address_line_count = 0;      ///< N
  std::uint8_t default_value = 0;  ///< what the addresses no line matches hold
  std::vector<MadeLine> lines;     ///< never empty: an image of one value is one all-X line
};

/// The table of `values` (2^n bytes, address 0 first; 1 <= n <= 14): short, not always
/// the shortest (below N = 4, a line per address that does not hold the default). Time and memory follow 2^n; the growth of patterns and the search of
/// orders are held to a bounded amount of work, past which lines are left narrower and the
/// order as it is.
[[nodiscard]] MadeTable make_table(std::span<const std::uint8_t> values, int n);

}  // namespace stf
