// Sets of addresses told as patterns, the way a table's author writes them: the
// addresses that hold the default, the ones a line decides, the ones that differ.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace stf {

/// Column-ordered bits (bit j for column j+1, as a line's masks keep them) as an address
/// (column 1 the most significant bit), and an address back as columns: N bits reversed.
[[nodiscard]] std::uint32_t turned_round(std::uint32_t bits, int n);

/// An address as its N bits, the most significant first.
[[nodiscard]] std::string address_text(std::uint32_t address, int n);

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
