// Sets of addresses as few patterns: what a range, a set or a guard of the table language
// becomes before the image method takes it, and what `stf lower` writes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace stf {

/// A pattern over address bits: bit k of each mask stands for address line A<k>.
struct Cube {
  std::uint32_t care = 0;  ///< lines that hold a value
  std::uint32_t ones = 0;  ///< of those, the lines that hold 1
};

/// The values `from` to `to` (inclusive) of the field of `width` lines from A<low> up:
/// one side of a box.
struct BoxRange {
  std::uint32_t from = 0, to = 0;  ///< the bounds
  std::uint8_t low = 0, width = 0;  ///< the field's lines
};

/// A box: the addresses that match `fixed` and hold, in each range's field, a value inside
/// the range (the ranges' fields share no line with each other or with `fixed`). What a row
/// of numbers and ranges is, before it is cut into patterns.
struct Box {
  Cube fixed;                     ///< the lines of one value
  std::vector<BoxRange> ranges;   ///< the fields of a range
};

/// Patterns over `bits` bits (at most 14) that match exactly the values `member` marks
/// (indexed by value): a bit is left X wherever both halves agree, and the set is split
/// on its highest other bit, so that a product of fields, a range or a run of values
/// comes out as the few patterns a designer would write. `steps` counts the work.
[[nodiscard]] std::vector<Cube> cover(const std::vector<bool>& member, int bits,
                                      std::int64_t& steps);

/// The same for values that all lie inside the pattern `within` (none marked outside it):
/// the same patterns, found with work that follows the pattern's size, not the space's.
[[nodiscard]] std::vector<Cube> cover(const std::vector<bool>& member, int bits, Cube within,
                                      std::int64_t& steps);

/// The patterns of the values low to high (inclusive) over `bits` bits: the aligned
/// blocks that tile the range, the largest first.
[[nodiscard]] std::vector<Cube> range_cover(std::uint32_t low, std::uint32_t high, int bits);

/// The same into `cubes` (emptied first), whose room is kept from call to call.
void range_cover(std::uint32_t low, std::uint32_t high, int bits, std::vector<Cube>& cubes);

/// Appends to `cubes` the patterns of the box of `fixed` and `ranges`: each range's blocks,
/// their product inside `fixed`, disjoint.
void box_cover(const Cube& fixed, std::span<const BoxRange> ranges, std::vector<Cube>& cubes);

/// Appends to `both` the patterns that `so_far` and `field` (over lines from `low` up)
/// allow together: where each list is disjoint, so is the result.
void intersect_cubes(const std::vector<Cube>& so_far, const std::vector<Cube>& field, int low,
                     std::vector<Cube>& both);

}  // namespace stf
