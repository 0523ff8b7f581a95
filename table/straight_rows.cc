#include "table/straight_rows.h"

#include <bit>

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
// rest. Both distances are counted in one word: the first is at most 2^32, the second
// below 2^31 (it is under the boundary's line, and none is left where that line is 32).
std::int64_t range_block_count(std::uint32_t low, std::uint32_t high) {
  const std::uint64_t end = std::uint64_t{high} + 1;
  const int top = std::bit_width(low ^ end) - 1;
  const std::uint64_t boundary = end >> top << top;
  return ones_in((boundary - low) | (end - boundary) << 33);
}

// The one pattern of the fixed fields, or the box of the ranges inside it, or, for one
// range (or none) where every line above it is fixed and none below it, the one run of
// addresses they make. A range over a whole field fixes nothing and is left out.
bool straight_row(const LanguageTable& table, const Conditions& conditions, int address_lines,
                  std::int64_t& budget, StraightRow& row) {
  if (conditions.guard >= 0) return false;
  Cube fixed;
  std::uint32_t used = 0;
  std::int64_t blocks = 1, steps = 0;
  int count = 0;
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
      if (condition.value_count != 1) return false;
      const ValueSpec& value = table.values[static_cast<std::size_t>(condition.first_value)];
      if (value.kind == ValueSpec::Kind::kPattern) {
        if (value.digits != width) return false;
        care = static_cast<std::uint32_t>(value.care) & all;
        ones = static_cast<std::uint32_t>(value.ones) & care;
      } else if (value.kind == ValueSpec::Kind::kValue) {
        if (value.low >= 0 || value.care > all) return false;
        ones = static_cast<std::uint32_t>(value.care);
      } else {
        // Either bound an expression (not -1): both negative only where both are numbers.
        if ((value.low & value.high) >= 0 || value.care > value.ones || value.ones > all)
          return false;
        const std::uint32_t from = static_cast<std::uint32_t>(value.care),
                            to = static_cast<std::uint32_t>(value.ones);
        if (from < to) {
          // Fields share no line: never more ranges than lines.
          if (from != 0 || to != all)
            row.ranges[static_cast<std::size_t>(count++)] = {
                from, to, static_cast<std::uint8_t>(field.low), static_cast<std::uint8_t>(width)};
          blocks *= range_block_count(from, to);
          care = 0;
        } else {
          ones = from;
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
  row.fixed = fixed;
  row.range_count = count;
  row.shape = count == 0 ? StraightRow::Shape::kCube : StraightRow::Shape::kBox;
  if (count == 0) {
    // Fixed lines above free ones (a row of numbers alone: one address) are a run too.
    const std::uint32_t free = ((std::uint32_t{1} << address_lines) - 1) & ~fixed.care;
    if ((free & (free + 1)) == 0) {
      row.shape = StraightRow::Shape::kRun;
      row.from = fixed.ones;
      row.to = fixed.ones + free + 1;
    }
    return true;
  }
  if (count != 1) return true;
  const BoxRange& range = row.ranges[0];
  const std::uint32_t below = (std::uint32_t{1} << range.low) - 1,
                      above = ((std::uint32_t{1} << address_lines) - 1) &
                              ~((std::uint32_t{2} << (range.low + range.width - 1)) - 1);
  if (fixed.care == above) {
    row.shape = StraightRow::Shape::kRun;
    row.from = fixed.ones | range.from << range.low;
    row.to = (fixed.ones | range.to << range.low | below) + 1;
  }
  return true;
}

}  // namespace stf
