/*
 * Finds the last matching pattern of each address by one of two roads, fixed in the constructor:
 * exactly one of painter_ and table_ is set, and each method branches on painter_. The painter
 * takes row numbers directly. The image table knows patterns only by their position, so numbers_
 * records where each row number begins and finish translates back.
 */
#include "table/address_deciders.h"

#include <algorithm>

#include "table/bits.h"

namespace stf {

AddressDeciders::AddressDeciders(int address_lines, DecidingRoad road, std::uint64_t patterns)
    : n_(address_lines) {
  // Asking for the image table with more lines than it can hold falls back to the painter.
  if (road != DecidingRoad::kImageTable || address_lines > kMaxAddressLines) {
    const std::size_t batch = kPaintBatch;
    painter_ = std::make_unique<BlockPainter>(
        address_lines, batch, static_cast<std::size_t>(std::min<std::uint64_t>(patterns, batch)));
    return;
  }
  table_ = std::make_unique<ImageTable>();
  expect_lines(*table_, patterns);
  set_address_lines(*table_, address_lines, Deciders::kTracked);
  fill_default(*table_, 0);
}

void AddressDeciders::add(const Cube& cube) { add(std::span<const Cube>(&cube, 1), count_); }

void AddressDeciders::add(std::span<const Cube> cubes, std::int32_t number) {
  if (painter_) {
    painter_->add(cubes, number);
    count_ += static_cast<std::int32_t>(cubes.size());
    return;
  }
  if (cubes.empty()) return;
  // Starts a new entry only when the number changes, so a row of many patterns costs one pair.
  if (numbers_.empty() || numbers_.back().second != number) numbers_.push_back({count_, number});
  for (const Cube& cube : cubes) {
    // The image table's lines are in column order: column 1 is the highest line.
    StateLine line;
    // With three lines, bit 0 of the mask (A0) moves to bit 2.
    line.care = reverse_bits(cube.care, n_);
    line.ones = reverse_bits(cube.ones & cube.care, n_);
    line.address_line_count = n_;
    apply_line(*table_, line);
    ++count_;
  }
}

void AddressDeciders::add_run(std::uint32_t from, std::uint32_t to, std::int32_t number) {
  // Also keeps `to - 1` below from wrapping when `to` is 0.
  if (from >= to) return;
  if (painter_) return painter_->add_run(from, to, number);
  add(range_cover(from, to - 1, n_), number);
}

void AddressDeciders::add_box(const Cube& fixed, std::span<const BoxRange> ranges,
                              std::int32_t number) {
  if (painter_) {
    painter_->add_box(fixed, ranges, number);
    ++count_;
    return;
  }
  box_cubes_.clear();
  box_cover(fixed, ranges, box_cubes_);
  add(box_cubes_, number);
}

AddressArray<std::int32_t> AddressDeciders::finish() {
  if (painter_) return painter_->finish();
  resolve_image(*table_);
  const std::size_t size = std::size_t{1} << n_;
  AddressArray<std::int32_t> deciders(size, -1);
  for (std::size_t a = 0; a < size; ++a) {
    const std::int64_t pattern = table_->deciders[a];
    if (pattern < 0) continue;
    // Finds the first entry that starts after the pattern; the one before it holds. With entries
    // {0, 5} and {3, 7}, pattern 2 gives number 5 and pattern 3 gives 7.
    const auto holds = std::upper_bound(
        numbers_.begin(), numbers_.end(), pattern,
        [](std::int64_t p, const std::pair<std::int32_t, std::int32_t>& n) { return p < n.first; });
    deciders[a] = std::prev(holds)->second;
  }
  return deciders;
}

}  // namespace stf
