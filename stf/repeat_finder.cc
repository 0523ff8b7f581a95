#include "stf/repeat_finder.h"

namespace stf {
namespace {

// A region is 2^17 bits (16 KiB) of the marks: half the first-level cache.
constexpr int kRegionShift = 17;
// Pattern numbers gathered per region before they are looked up.
constexpr std::size_t kGathered = 1024;

std::uint32_t patterns_of(int n) {
  std::uint32_t patterns = 1;
  for (int c = 0; c < n; ++c) patterns *= 3;
  return patterns;
}

}  // namespace

RepeatFinder::RepeatFinder(int address_line_count, std::size_t listed)
    : n_(address_line_count),
      listed_(listed),
      marks_((patterns_of(address_line_count) + 63) / 64 * sizeof(std::uint64_t)),
      seen_(static_cast<std::uint64_t*>(marks_.data())) {
  const std::size_t regions = (patterns_of(n_) >> kRegionShift) + 1;
  gathered_.resize(regions * kGathered);
  filled_.resize(regions);
}

void RepeatFinder::add(const LineBatch& batch) {
  std::size_t i = 0;
  // While the list is open, each line in turn, so that the first repeats are known.
  for (; i < batch.count && lines_.size() < listed_; ++i) {
    const std::uint32_t code =
        pattern_code(packed_care(batch.lines[i]), packed_ones(batch.lines[i]), n_);
    std::uint64_t& word = seen_[code >> 6];
    const std::uint64_t bit = std::uint64_t{1} << (code & 63);
    if (word & bit) {
      lines_.push_back(batch.first + static_cast<std::int64_t>(i));
      patterns_.push_back(static_cast<std::uint32_t>(batch.lines[i]));
      ++count_;
    }
    word |= bit;
  }
  // Then gathered by region: one pattern's lines stay in file order within its region.
  for (; i < batch.count; ++i) {
    const std::uint32_t code =
        pattern_code(packed_care(batch.lines[i]), packed_ones(batch.lines[i]), n_);
    const std::size_t region = code >> kRegionShift;
    gathered_[region * kGathered + filled_[region]] = code;
    if (++filled_[region] == kGathered) look_up(region);
  }
}

void RepeatFinder::finish() {
  for (std::size_t region = 0; region < filled_.size(); ++region) look_up(region);
}

void RepeatFinder::look_up(std::size_t region) {
  const std::uint32_t* codes = &gathered_[region * kGathered];
  std::int64_t repeats = 0;
  for (std::size_t i = 0; i < filled_[region]; ++i) {
    std::uint64_t& word = seen_[codes[i] >> 6];
    const std::uint64_t bit = std::uint64_t{1} << (codes[i] & 63);
    repeats += (word & bit) != 0;
    word |= bit;
  }
  count_ += repeats;
  filled_[region] = 0;
}

}  // namespace stf
