// The one image method for tables in the language, at any size: patterns given in row
// order, and per address the last one that matches it. Up to 14 address lines they go
// through the image table (image_table), whose walk and 3^N pattern table are fastest
// there; past that, where the pattern table does not fit, through the halving painter
// (halving_image). Both decide each address by the same rule, one deciding pattern per
// address.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "table/halving_image.h"
#include "table/image_table.h"
#include "table/language_cover.h"

namespace stf {

/// Which of the two ways decides the addresses.
enum class DecidingRoad {
  kFastest,     ///< the image table up to 14 lines, else the halving painter
  kImageTable,  ///< the image table's walk and pattern table (at most 14 lines)
  kHalvings,    ///< the halving painter
};

/// Finds, per address, the last of the patterns given that matches it.
class AddressDeciders {
 public:
  /// Deciders over `address_lines` (1 to 20) lines, for about `patterns` patterns (a hint:
  /// the room made for them at once).
  AddressDeciders(int address_lines, DecidingRoad road = DecidingRoad::kFastest,
                  std::uint64_t patterns = kPendingLines);

  /// Takes the next pattern (bit k of its masks is A<k>), numbered from 0.
  void add(const Cube& cube);

  /// Per address, the number of the last pattern that matches it, or -1.
  [[nodiscard]] std::vector<std::int32_t> finish();

 private:
  int n_;
  std::unique_ptr<ImageTable> table_;        // the image table's road
  std::unique_ptr<HalvingPainter> painter_;  // the painter's
};

}  // namespace stf
