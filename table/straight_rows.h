// Rows whose addresses come straight from their conditions: numbers, patterns and ranges
// written as numbers, on fields that share no line, without a guard, which is what most
// rows of a large table are. The language's image takes them this way and every other
// row through its general cover, which tells any problem; both spend the same steps.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "table/language_cover.h"
#include "table/language_table.h"

namespace stf {

/// A straight row's addresses.
struct StraightRow {
  /// What the addresses make.
  enum class Shape : std::uint8_t {
    kCube,  ///< the one pattern `fixed`
    kRun,   ///< the run [from, to)
    kBox,   ///< the box: its ranges' product inside `fixed`, never cut into patterns
  } shape = Shape::kCube;
  std::uint32_t from = 0, to = 0;  ///< the run
  Cube fixed;                      ///< the lines of one value
  /// The ranges, in order: their fields share no line, so there are at most as many as lines.
  std::array<BoxRange, kLanguageAddressLines> ranges;
  int range_count = 0;  ///< how many

  /// The box's ranges.
  [[nodiscard]] std::span<const BoxRange> box() const {
    return {ranges.data(), static_cast<std::size_t>(range_count)};
  }
};

/// Whether `conditions` is a straight row of a table of `address_lines`; if so, its
/// addresses into `row` and the steps the general way would spend taken from `budget`.
/// False, with the budget as it was, for every other row and where the budget runs out.
bool straight_row(const LanguageTable& table, const Conditions& conditions, int address_lines,
                  std::int64_t& budget, StraightRow& row);

/// How many patterns range_cover makes of the values low to high.
std::int64_t range_block_count(std::uint32_t low, std::uint32_t high);

}  // namespace stf
