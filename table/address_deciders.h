// The one image method for tables in the language, at any size: patterns given in row
// order, and per address the last one that matches it. Two ways decide them by the same
// rule, one deciding pattern per address: the image table's walk and 3^N pattern table
// (image_table, up to 14 lines), and the block painter (block_painter, up to 20), which
// is the faster of the two for the patterns a table in the language makes, at every size.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "table/block_painter.h"
#include "table/image_table.h"
#include "table/language_cover.h"
#include "table/large_array.h"

namespace stf {

/// Which of the two ways decides the addresses.
enum class DecidingRoad {
  kFastest,     ///< the block painter
  kImageTable,  ///< the image table's walk and pattern table (at most 14 lines)
  kBlocks,      ///< the block painter
};

/// Finds, per address, the last of the patterns given that matches it.
class AddressDeciders {
 public:
  /// Deciders over `address_lines` (1 to 20) lines, for about `patterns` patterns (a hint:
  /// the room made for them at once).
  AddressDeciders(int address_lines, DecidingRoad road = DecidingRoad::kFastest,
                  std::uint64_t patterns = kPendingLines);

  /// Takes the next pattern (bit k of its masks is A<k>), numbered by how many came before.
  void add(const Cube& cube);

  /// Takes the next patterns, all of them numbered `number` (a row's: -1 gives their
  /// addresses back to the default).
  void add(std::span<const Cube> cubes, std::int32_t number);

  /// Takes the addresses from `from` up to `to` (not included) as patterns numbered
  /// `number`.
  void add_run(std::uint32_t from, std::uint32_t to, std::int32_t number);

  /// Takes the addresses of the box of `fixed` and `ranges` as patterns numbered `number`:
  /// the painter paints it whole, the image table takes its patterns (box_cover).
  void add_box(const Cube& fixed, std::span<const BoxRange> ranges, std::int32_t number);

  /// The same for `box`.
  void add_box(const Box& box, std::int32_t number) { add_box(box.fixed, box.ranges, number); }

  /// Per address, the number of the last pattern that matches it, or -1.
  [[nodiscard]] AddressArray<std::int32_t> finish();

 private:
  int n_;
  std::int32_t count_ = 0;                   // patterns taken
  std::unique_ptr<ImageTable> table_;        // the image table's road
  std::unique_ptr<BlockPainter> painter_;    // the painter's
  // The image table's road: the pattern from which on each number holds.
  std::vector<std::pair<std::int32_t, std::int32_t>> numbers_;
  std::vector<Cube> box_cubes_;  // the image table's road: a box's patterns
};

}  // namespace stf
