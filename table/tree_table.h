// The shortest table whose patterns nest as a tree: the whole memory, halved by any
// address bit, each half halved again by any bit of its own choosing, and so on, a line
// over any of these cubes. Worked out from the single addresses up over all 3^N cubes,
// for each the fewest lines it needs over each value it may hold before them; so it is
// made only where that fits in a few MiB: small N, or few distinct values.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "table/minimizer.h"

namespace stf {

/// The shortest table of `values` (2^n bytes; 4 <= n <= 14) whose patterns nest as a tree,
/// never shorter than a table of blocks halved from either end; none when the 3^n cubes
/// times the distinct values pass kTreeEntries.
[[nodiscard]] std::optional<MadeTable> tree_table(std::span<const std::uint8_t> values, int n);

/// The most entries (cubes times distinct values, two bytes each) tree_table works with.
inline constexpr std::uint64_t kTreeEntries = std::uint64_t{1} << 23;

}  // namespace stf
