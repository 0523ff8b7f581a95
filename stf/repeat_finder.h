// Finding the state table lines whose conditions repeat an earlier line's, with one bit
// per pattern over all 3^N patterns (numbered by pattern_numbers). A million random lines would wait on memory at every
// line if each looked at its bit, so only the lines up to the last one listed do; after
// that each line only sets its bit, and the repeats are counted at the end as all lines
// but one per pattern seen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "stf/pattern_numbers.h"
#include "table/image_table.h"
#include "table/table_memory.h"

namespace stf {

/// The repeats among the lines shown to it, in file order.
class RepeatFinder {
 public:
  /// A finder for tables of `address_line_count` columns that lists the first `listed`,
  /// numbering the patterns the `road` way.
  RepeatFinder(int address_line_count, std::size_t listed,
               NumberingRoad road = NumberingRoad::kFastest);

  /// Whether it has its memory; without it nothing may be added.
  [[nodiscard]] bool ready() const { return seen_ != nullptr; }

  /// Takes the next lines in file order.
  void add(const LineBatch& batch);

  /// Counts the repeats; call after the last lines.
  void finish();

  /// The first repeating lines (0-based), in order, at most `listed` of them.
  [[nodiscard]] const std::vector<std::int64_t>& lines() const { return lines_; }
  /// Their patterns.
  [[nodiscard]] const std::vector<Pattern>& patterns() const { return patterns_; }
  /// All repeating lines, listed or not (complete after finish).
  [[nodiscard]] std::int64_t count() const { return count_; }

 private:
  NumberingRoad road_;
  std::size_t listed_;
  std::size_t words_;  // of the marks
  TableMemory marks_;
  std::uint64_t* seen_;
  std::vector<std::int64_t> lines_;
  std::vector<Pattern> patterns_;
  std::int64_t lines_seen_ = 0;
  std::int64_t count_ = 0;
};

}  // namespace stf
