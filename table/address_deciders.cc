#include "table/address_deciders.h"

#include "table/bits.h"

namespace stf {

AddressDeciders::AddressDeciders(int address_lines, DecidingRoad road, std::uint64_t patterns)
    : n_(address_lines) {
  if (road == DecidingRoad::kFastest)
    road = address_lines <= kMaxAddressLines ? DecidingRoad::kImageTable : DecidingRoad::kHalvings;
  if (road == DecidingRoad::kHalvings) {
    painter_ = std::make_unique<HalvingPainter>(address_lines);
    return;
  }
  table_ = std::make_unique<ImageTable>();
  expect_lines(*table_, patterns);
  set_address_lines(*table_, address_lines, Deciders::kTracked);
  fill_default(*table_, 0);
}

void AddressDeciders::add(const Cube& cube) {
  if (painter_) return painter_->add(cube);
  // The image table's lines are in column order: column 1 is the highest line.
  StateLine line;
  line.care = reverse_bits(cube.care, n_);
  line.ones = reverse_bits(cube.ones & cube.care, n_);
  line.address_line_count = n_;
  apply_line(*table_, line);
}

std::vector<std::int32_t> AddressDeciders::finish() {
  if (painter_) return painter_->finish();
  resolve_image(*table_);
  const std::size_t size = std::size_t{1} << n_;
  std::vector<std::int32_t> deciders(size);
  for (std::size_t a = 0; a < size; ++a)
    deciders[a] = static_cast<std::int32_t>(table_->deciders[a]);
  return deciders;
}

}  // namespace stf
