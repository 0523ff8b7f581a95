#include "stf/repeat_finder.h"

#include <algorithm>
#include <array>

#include "table/bits.h"

namespace stf {
namespace {

std::size_t words_for(int n) { return (std::size_t{power_of_three(n)} + 63) / 64; }

}  // namespace

RepeatFinder::RepeatFinder(int address_line_count, std::size_t listed, NumberingRoad road)
    : road_(road),
      listed_(listed),
      words_(words_for(address_line_count)),
      marks_(words_ * sizeof(std::uint64_t)),
      seen_(static_cast<std::uint64_t*>(marks_.data())) {}

void RepeatFinder::add(const LineBatch& batch) {
  std::uint64_t* const seen = seen_;
  // A block of lines is numbered at once, and the words its lines will mark are fetched
  // a few lines ahead: a random line's word is rarely in the cache.
  constexpr std::size_t kBlock = 1024, kAhead = 32;
  std::array<std::uint32_t, kBlock + kAhead> numbers{};  // the last kAhead stay 0
  for (std::size_t i = 0; i < batch.count;) {
    const std::size_t size = std::min(kBlock, batch.count - i);
    pattern_numbers(batch.lines + i, size, numbers.data(), road_);
    std::fill_n(numbers.begin() + static_cast<std::ptrdiff_t>(size), kAhead, 0);
    for (std::size_t k = 0; k < kAhead; ++k) __builtin_prefetch(&seen[numbers[k] >> 6], 1);
    std::size_t k = 0;
    // While the list is open, each line's mark is looked at, so that the first are known.
    for (; k < size && lines_.size() < listed_; ++k) {
      __builtin_prefetch(&seen[numbers[k + kAhead] >> 6], 1);
      std::uint64_t& word = seen[numbers[k] >> 6];
      const std::uint64_t bit = std::uint64_t{1} << (numbers[k] & 63);
      if (word & bit) {
        lines_.push_back(batch.first + static_cast<std::int64_t>(i + k));
        patterns_.push_back(packed_pattern(batch.lines[i + k]));
      }
      word |= bit;
    }
    // Then the marks are only made: a mark waits on nothing, where a look would wait on
    // the word at every line.
    for (; k < size; ++k) {
      __builtin_prefetch(&seen[numbers[k + kAhead] >> 6], 1);
      seen[numbers[k] >> 6] |= std::uint64_t{1} << (numbers[k] & 63);
    }
    i += size;
  }
  lines_seen_ += static_cast<std::int64_t>(batch.count);
}

void RepeatFinder::finish() {
  // Every line that is not the first of its pattern repeats one: all lines but one per mark.
  std::int64_t distinct = 0;
  for (std::size_t w = 0; w < words_; ++w) distinct += count_bits(seen_[w]);
  count_ = lines_seen_ - distinct;
}

}  // namespace stf
