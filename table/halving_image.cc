// The tree is kept heap-wise: node 1 is every address, node k's halves are 2k (its
// highest undecided bit 0) and 2k + 1, and the nodes at depth `upper_` are the blocks.
// A batch is painted newest first, so that the first pattern to reach an address is its
// decider and an older one passes every decided half by; a later batch paints over the
// earlier ones the same way, with its own marks.
#include "table/halving_image.h"

#include <algorithm>
#include <array>
#include <bit>

namespace stf {
namespace {

// The block's addresses whose bit k is 1, for k = 0 to 5.
constexpr std::uint64_t kBitIsOne[6] = {0xAAAAAAAAAAAAAAAAu, 0xCCCCCCCCCCCCCCCCu,
                                        0xF0F0F0F0F0F0F0F0u, 0xFF00FF00FF00FF00u,
                                        0xFFFF0000FFFF0000u, 0xFFFFFFFF00000000u};

// Patterns with this many X lines or more are looked up among those painted lately: a
// pattern met again is decided already, and passing its halves by one by one is what a
// wide pattern costs.
constexpr int kRememberFrom = 8;
constexpr std::size_t kRemembered = std::size_t{1} << 12;

}  // namespace

HalvingPainter::HalvingPainter(int address_lines, std::size_t batch)
    : n_(address_lines),
      upper_(std::max(0, address_lines - 6)),
      deciders_(std::size_t{1} << address_lines, -1),
      decided_(std::size_t{1} << upper_),
      full_(std::size_t{2} << upper_),
      empty_(std::size_t{2} << upper_, 1),
      block_all_(n_ - upper_ == 6 ? ~std::uint64_t{0}
                                  : (std::uint64_t{1} << (1u << (n_ - upper_))) - 1),
      batch_size_(std::max<std::size_t>(batch, 1)) {
  batch_.reserve(std::min<std::size_t>(batch_size_, 1024));
}

void HalvingPainter::add(const Cube& cube) {
  batch_.push_back(cube);
  if (batch_.size() == batch_size_) paint_batch();
}

std::vector<std::int32_t> HalvingPainter::finish() {
  paint_batch();
  return std::move(deciders_);
}

void HalvingPainter::paint_batch() {
  if (batch_.empty()) return;
  if (first_ != 0) {  // the marks of the batch before; the first finds them as made
    std::fill(decided_.begin(), decided_.end(), 0);
    std::fill(full_.begin(), full_.end(), 0);
    std::fill(empty_.begin(), empty_.end(), 1);
  }
  const int block_bits = n_ - upper_;
  const std::uint32_t all = (std::uint32_t{1} << n_) - 1;
  std::vector<std::uint64_t> remembered(kRemembered, ~std::uint64_t{0});
  for (std::size_t j = batch_.size(); j-- > 0 && !full_[1];) {
    cube_ = {batch_[j].care & all, batch_[j].ones & batch_[j].care & all};
    if (std::popcount(all & ~cube_.care) >= kRememberFrom) {
      const std::uint64_t key = std::uint64_t{cube_.care} << 32 | cube_.ones;
      std::uint64_t& slot = remembered[(key * 0x9E3779B97F4A7C15u) >> 52];
      if (slot == key) continue;
      slot = key;
    }
    number_ = static_cast<std::int32_t>(first_ + static_cast<std::int64_t>(j));
    block_mask_ = block_all_;
    for (int k = 0; k < block_bits; ++k)
      if ((cube_.care >> k) & 1)
        block_mask_ &= (cube_.ones >> k) & 1 ? kBitIsOne[k] : ~kBitIsOne[k];
    // The pattern's leading lines lead straight to one half of a half: it is painted from
    // there, and the halves above learn what changed. A decided half's halves are decided.
    const int leading = std::min(upper_, std::countl_one(cube_.care << (32 - n_)));
    const std::uint32_t start =
        leading == 0 ? 1 : (std::uint32_t{1} << leading) | cube_.ones >> (n_ - leading);
    if (full_[start]) continue;
    paint(start, leading);
    for (std::uint32_t node = start / 2; node >= 1; node /= 2) {
      const std::uint8_t full = full_[2 * node] & full_[2 * node + 1];
      const std::uint8_t empty = empty_[2 * node] & empty_[2 * node + 1];
      if (full == full_[node] && empty == empty_[node]) break;
      full_[node] = full;
      empty_[node] = empty;
    }
  }
  first_ += static_cast<std::int64_t>(batch_.size());
  batch_.clear();
}

void HalvingPainter::paint(std::uint32_t node, int depth) {
  if (full_[node]) return;
  if (depth == upper_) {
    const std::size_t block = node - (std::uint32_t{1} << upper_);
    std::uint64_t fresh = block_mask_ & ~decided_[block];
    if (fresh == 0) return;
    decided_[block] |= fresh;
    std::int32_t* const at = &deciders_[block << (n_ - upper_)];
    for (; fresh != 0; fresh &= fresh - 1) at[std::countr_zero(fresh)] = number_;
    full_[node] = decided_[block] == block_all_;
    empty_[node] = 0;
    return;
  }
  const int bit = n_ - 1 - depth;
  if (empty_[node] && (cube_.care & ((std::uint32_t{2} << bit) - 1)) == 0) return fill(node, depth);
  if ((cube_.care >> bit) & 1) {
    paint(2 * node + ((cube_.ones >> bit) & 1), depth + 1);
  } else {
    paint(2 * node, depth + 1);
    paint(2 * node + 1, depth + 1);
  }
  full_[node] = full_[2 * node] & full_[2 * node + 1];
  empty_[node] = empty_[2 * node] & empty_[2 * node + 1];
}

// Every address below an undecided node, to the present pattern.
void HalvingPainter::fill(std::uint32_t node, int depth) {
  for (int d = depth; d <= upper_; ++d) {
    const std::size_t from = std::size_t{node} << (d - depth),
                      to = from + (std::size_t{1} << (d - depth));
    std::fill(full_.begin() + static_cast<std::ptrdiff_t>(from),
              full_.begin() + static_cast<std::ptrdiff_t>(to), 1);
    std::fill(empty_.begin() + static_cast<std::ptrdiff_t>(from),
              empty_.begin() + static_cast<std::ptrdiff_t>(to), 0);
  }
  const std::size_t blocks = std::size_t{1} << (upper_ - depth);
  const std::size_t first_block =
      (std::size_t{node} << (upper_ - depth)) - (std::size_t{1} << upper_);
  std::fill_n(decided_.begin() + static_cast<std::ptrdiff_t>(first_block), blocks, block_all_);
  const int block_bits = n_ - upper_;
  std::fill_n(deciders_.begin() + static_cast<std::ptrdiff_t>(first_block << block_bits),
              blocks << block_bits, number_);
}

}  // namespace stf
