// Sets of addresses told as patterns, the way a table's author writes them: the
// addresses that hold the default, the ones a line decides, the ones that differ.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace stf {

/// Patterns that together match exactly the marked addresses (marked[a] for a < 2^N),
/// each as wide as it can grow: a small cover, not always the smallest.
[[nodiscard]] std::vector<std::string> cover(const std::vector<bool>& marked, int n);

/// The same for marked addresses already listed in increasing order: the work follows
/// their number, not the size of the memory.
[[nodiscard]] std::vector<std::string> cover(const std::vector<bool>& marked,
                                             const std::vector<std::uint32_t>& addresses, int n);

/// The first `shown` patterns joined by commas, then "and K more".
[[nodiscard]] std::string joined(const std::vector<std::string>& patterns, std::size_t shown);

}  // namespace stf
