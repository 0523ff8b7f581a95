// Deciding rows past the reach of the 3^N pattern table: up to 20 address lines, where
// the image is a million addresses and the patterns of a table are counted in millions.
// Patterns are painted newest first over a tree of address halvings that knows, per
// half, whether every address in it is decided already (then the pattern passes it by)
// or none is (then a pattern free below it fills it at once); the last six address bits
// are a 64-bit word of decided marks per block. Memory is the deciders, a bit and two
// flags per block, and a bounded batch of patterns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "table/language_cover.h"

namespace stf {

/// Address lines the painter takes at most.
inline constexpr int kMaxPaintedLines = 20;

/// Patterns the painter holds before it paints them over the older ones.
inline constexpr std::size_t kPaintBatch = std::size_t{1} << 16;

/// Finds, per address, the last pattern that matches it.
class HalvingPainter {
 public:
  /// A painter over `address_lines` (1 to 20) lines, every address undecided (-1), that
  /// paints `batch` patterns at a time.
  explicit HalvingPainter(int address_lines, std::size_t batch = kPaintBatch);

  /// Takes the next pattern, numbered from 0 in the order given.
  void add(const Cube& cube);

  /// Per address, the number of the last pattern that matches it, or -1.
  [[nodiscard]] std::vector<std::int32_t> finish();

 private:
  int n_;      // address lines
  int upper_;  // lines the tree halves on; the rest are the bits of a block
  std::vector<std::int32_t> deciders_;
  std::vector<std::uint64_t> decided_;  // per block, its decided addresses
  std::vector<std::uint8_t> full_;      // per tree node: every address below is decided
  std::vector<std::uint8_t> empty_;     // per tree node: no address below is decided
  std::uint64_t block_all_;             // a block's every address
  std::size_t batch_size_;
  std::vector<Cube> batch_;
  std::int64_t first_ = 0;        // the number of batch_[0]
  std::uint64_t block_mask_ = 0;  // the present pattern's addresses within a block
  std::int32_t number_ = 0;       // the present pattern's number
  Cube cube_;

  void paint_batch();
  void paint(std::uint32_t node, int depth);
  void fill(std::uint32_t node, int depth);
};

}  // namespace stf
