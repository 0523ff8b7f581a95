#include "table/straight_rows.h"

#include <bit>
#include <span>

namespace stf {
namespace {

// The bits set, without the call a count costs where the processor has no instruction.
std::int64_t ones_in(std::uint64_t bits) {
  bits -= (bits >> 1) & 0x5555555555555555u;
  bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<std::int64_t>((bits * 0x0101010101010101u) >> 56);
}

}  // namespace

// The blocks that grow from `low` up to the boundary of the highest line the ends differ
// on are the ones of the distance to it, and those that shrink beyond it the ones of the
// rest.
std::int64_t range_block_count(std::uint32_t low, std::uint32_t high) {
  const std::uint64_t end = std::uint64_t{high} + 1;
  const int top = std::bit_width(low ^ end) - 1;
  const std::uint64_t boundary = end >> top << top;
  return ones_in(boundary - low) + ones_in(end - boundary);
}

// The one pattern of the fixed fields with the ranges' blocks inside it, or, for one
// range where every line above it is fixed and none below it, the one run of addresses
// they make.
bool straight_row(const LanguageTable& table, const Conditions& conditions, int address_lines,
                  std::int64_t& budget, StraightRow& row) {
  if (conditions.guard >= 0) return false;
  Cube fixed;
  std::uint32_t used = 0;
  const Symbol* ranged = nullptr;  // the first range's field
  std::uint32_t low_value = 0, high_value = 0;
  std::int64_t blocks = 1, steps = 0;
  row.ranges.clear();
  row.as_run = false;
  for (const Condition& condition : table.all_of(conditions)) {
    if (condition.kind == Condition::Kind::kAll) continue;
    if (condition.kind != Condition::Kind::kField) return false;
    const Symbol& field = table.symbols[static_cast<std::size_t>(condition.symbol)];
    const int width = field.width();
    const std::uint32_t all = (std::uint32_t{1} << width) - 1, lines = all << field.low;
    if (used & lines) return false;
    used |= lines;
    std::uint32_t care = all, ones = 0;
    if (condition.bit >= 0) {
      care = 1;
      ones = static_cast<std::uint32_t>(condition.bit);
    } else {
      const std::span<const ValueSpec> values = table.values_of(condition);
      if (values.size() != 1) return false;
      const ValueSpec& value = values.front();
      if (value.kind == ValueSpec::Kind::kPattern) {
        if (value.digits != width) return false;
        care = static_cast<std::uint32_t>(value.care) & all;
        ones = static_cast<std::uint32_t>(value.ones) & care;
      } else if (value.kind == ValueSpec::Kind::kValue) {
        if (value.low >= 0 || value.care > all) return false;
        ones = static_cast<std::uint32_t>(value.care);
      } else {
        if (value.low >= 0 || value.high >= 0 || value.care > value.ones || value.ones > all)
          return false;
        if (value.care < value.ones) {
          if (!ranged) {
            ranged = &field;
            low_value = static_cast<std::uint32_t>(value.care);
            high_value = static_cast<std::uint32_t>(value.ones);
          }
          row.ranges.push_back({&field, value.care, value.ones});
          blocks *= range_block_count(static_cast<std::uint32_t>(value.care),
                                      static_cast<std::uint32_t>(value.ones));
          care = 0;
        } else {
          ones = static_cast<std::uint32_t>(value.care);
        }
      }
    }
    fixed.care |= care << field.low;
    fixed.ones |= ones << field.low;
    steps += blocks;
  }
  // Within the budget, or the general way tells where it runs out.
  if (steps >= budget) return false;
  budget -= steps;
  row.cubes.assign(1, fixed);
  if (!ranged) return true;
  const int low = ranged->low;
  const std::uint32_t below = (std::uint32_t{1} << low) - 1,
                      above = ((std::uint32_t{1} << address_lines) - 1) &
                              ~((std::uint32_t{2} << ranged->high) - 1);
  if (row.ranges.size() == 1 && fixed.care == above) {
    row.as_run = true;
    row.from = fixed.ones | low_value << low;
    row.to = (fixed.ones | high_value << low | below) + 1;
    return true;
  }
  // Each range's blocks inside every pattern so far: the lines are apart, so every pair
  // holds together.
  for (const auto& [field, from, to] : row.ranges) {
    range_cover(static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(to), field->width(),
                row.blocks);
    row.product.clear();
    for (const Cube& block : row.blocks)
      for (const Cube& cube : row.cubes)
        row.product.push_back(
            {cube.care | block.care << field->low, cube.ones | block.ones << field->low});
    row.cubes.swap(row.product);
  }
  return true;
}

}  // namespace stf
