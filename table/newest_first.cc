// Each line reaches its addresses by enumerating the subsets of its X positions; a
// pattern met again (with five X positions or more, where that pays) is passed over,
// since its newer copy already won. Should the walk reach 3^N addresses without
// finishing, the older lines go through a table of all 3^N patterns instead: each pattern
// keeps its newest line, and one pass per bit hands every X pattern's line down to its 0
// and 1 children where it is newer. Either way the walk costs at most O(N * 3^N) on top
// of reading the lines, and memory stays bounded.
#include "table/newest_first.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "table/bits.h"

namespace stf {
namespace {

// Whether five X positions or more are free: below that a line is cheaper to apply again
// than to look up. (No count of the bits: that costs more than this where the processor
// has no instruction for it.)
bool at_least_five(std::uint32_t free_bits) {
  for (int i = 0; i < 4; ++i) free_bits &= free_bits - 1;
  return free_bits != 0;
}

// Lines the pattern table takes before it is written out and emptied: their ranks must
// fit the 24 bits of an entry above its output byte.
constexpr std::uint32_t kTopRank = (std::uint32_t{1} << 24) - 1;

// How many lines ahead the pattern table's entries are asked for.
constexpr std::size_t kAhead = 16;

}  // namespace

// The lines are packed in column order: bit j of a mask stands for column j+1, which is
// address bit N-1-j. The walk turns each line's masks round once and goes over its
// addresses themselves; the pattern table works in column order, as pattern codes are.
NewestFirst::NewestFirst(ImageTable& image)
    : image_(image),
      n_(image.address_line_count),
      all_(static_cast<std::uint32_t>(image.last_address)),
      open_(all_ + 1),
      table_cost_(power_of_three(n_)) {}

bool NewestFirst::take(const std::uint64_t* lines, std::size_t count, std::int64_t first) {
  if (table_) {
    into_table(lines, count, first);
    return done();
  }
  // The walk's counts live in locals: a byte written into the image could be any of the
  // members, which would be read again after every write.
  std::int64_t* const deciders = image_.deciders.get();
  std::uint8_t* const values = image_.values.data();
  std::uint8_t* const decided = decided_.data();
  const std::uint32_t all = all_;
  std::uint32_t open = open_;
  std::uint64_t work = work_;
  for (std::size_t j = count; j-- > 0 && open > 0;) {
    const std::uint32_t care = packed_care(lines[j]);
    const std::uint32_t ones = packed_ones(lines[j]);
    if (marks_possible_ && at_least_five(all & ~care) && seen_before(care, ones)) continue;
    const std::uint8_t value = packed_output(lines[j]);
    const std::int64_t decider = first + static_cast<std::int64_t>(j);
    // Every subset of the X positions, the empty one last. Whether an address is still
    // open is a coin toss once the image fills: it is taken without a branch.
    const std::uint32_t free_bits = all & ~to_address(care);
    const std::uint32_t base = to_address(ones);
    std::uint32_t subset = free_bits;
    std::uint64_t steps = 1;
    const auto take = [&](std::uint32_t address) {
      const bool fresh = decided[address] == 0;
      decided[address] = 1;
      open -= fresh ? 1 : 0;
      values[address] = fresh ? value : values[address];
      if (deciders) deciders[address] = fresh ? decider : deciders[address];
    };
    if (free_bits == 0) {  // one address: a listing's line
      take(base);
    } else if (const std::uint32_t rest = free_bits & (free_bits - 1); (rest & (rest - 1)) == 0) {
      // One or two X positions, the lines of a sparse table: four subsets, two of them
      // twice when one, taken with no branch on how many.
      const std::uint32_t second = (subset - 1) & free_bits;
      const std::uint32_t third = (second - 1) & free_bits;
      take(base | subset);
      take(base | second);
      take(base | third);
      take(base | ((third - 1) & free_bits));
      steps = 4;
    } else {
      for (;; ++steps) {
        take(base | subset);
        if (subset == 0) break;
        subset = (subset - 1) & free_bits;
      }
    }
    // A step of the walk (a scattered bit test) costs about what a table entry's share of
    // the N passes does: past 3^N steps the table is the cheaper road for the older lines.
    work += steps;
    if (work > table_cost_ && open > 0) {
      if (start_table()) {
        open_ = open;
        work_ = work;
        into_table(lines, j, first);
        return done();
      }
      table_cost_ = UINT64_MAX;  // no memory for it: the walk goes on to the end
    }
  }
  open_ = open;
  work_ = work;
  return done();
}

// Whether a pattern was met before, marking it met; the marks are made when first needed
// (calloc leaves untouched pages unmade). Without memory for them, no pattern was.
[[gnu::noinline]] bool NewestFirst::seen_before(std::uint32_t care, std::uint32_t ones) {
  if (!seen_) {
    seen_ = {static_cast<std::uint64_t*>(
                 std::calloc((power_of_three(n_) + 63) / 64, sizeof(std::uint64_t))),
             &std::free};
    marks_possible_ = seen_ != nullptr;
    if (!seen_) return false;
  }
  const std::uint32_t code = pattern_code(care, ones, n_);
  std::uint64_t& word = seen_.get()[code >> 6];
  const std::uint64_t bit = std::uint64_t{1} << (code & 63);
  if (word & bit) return true;
  word |= bit;
  return false;
}

bool NewestFirst::start_table() {
  table_ = std::make_unique<TableMemory>(power_of_three(n_) * sizeof(std::uint32_t));
  if (table_->data()) {
    // The address of each column address, for writing the table out: each from the one
    // of half its value, that one shifted up, its low bit set aside to become the top one.
    entry_index_[0] = 0;
    for (std::uint32_t c = 1; c <= all_; ++c)
      entry_index_[c] = static_cast<std::uint16_t>(entry_index_[c >> 1] >> 1 | (c & 1) << (n_ - 1));
    return true;
  }
  table_.reset();
  return false;
}

// Per pattern: 0 for none, else (kTopRank - rank) << 8 | output byte, the rank counting
// the lines the table took from 1, newest first, so that a larger entry is a newer line.
void NewestFirst::into_table(const std::uint64_t* lines, std::size_t count, std::int64_t first) {
  std::uint32_t* latest = static_cast<std::uint32_t*>(table_->data());
  for (std::size_t j = count; j-- > 0;) {
    if (table_rank_ == kTopRank - 1) {
      finish();
      if (done()) return;
      std::memset(latest, 0, power_of_three(n_) * sizeof(std::uint32_t));
    }
    if (table_rank_ == 0) table_newest_ = first + static_cast<std::int64_t>(j);
    ++table_rank_;
    // Each line looks at its entry, far in memory, before it writes: the entries of the
    // lines a few further on are asked for meanwhile.
    if (j >= kAhead) {
      const std::uint64_t ahead = lines[j - kAhead];
      __builtin_prefetch(&latest[pattern_code(packed_care(ahead), packed_ones(ahead), n_)], 1);
    }
    const std::uint32_t code = pattern_code(packed_care(lines[j]), packed_ones(lines[j]), n_);
    if (latest[code] == 0) latest[code] = (kTopRank - table_rank_) << 8 | packed_output(lines[j]);
  }
}

void NewestFirst::finish() {
  if (!table_ || table_rank_ == 0) return;
  std::uint32_t* latest = static_cast<std::uint32_t*>(table_->data());
  const std::uint32_t patterns = power_of_three(n_);
  for (std::uint32_t weight = 1; weight < patterns; weight *= 3) {
    const std::uint32_t block = 3 * weight;
    for (std::uint32_t base = 0; base < patterns; base += block) {
      std::uint32_t* zero = &latest[base];
      std::uint32_t* one = zero + weight;
      const std::uint32_t* either = one + weight;
      for (std::uint32_t i = 0; i < weight; ++i) {
        zero[i] = std::max(zero[i], either[i]);
        one[i] = std::max(one[i], either[i]);
      }
    }
  }
  std::int64_t* const deciders = image_.deciders.get();
  for (std::uint32_t c = 0; c <= all_; ++c) {
    const std::uint32_t found = latest[pattern_code(all_, c, n_)];
    const std::uint16_t address = entry_index_[c];
    if (found == 0 || !take_address(address)) continue;
    image_.values[address] = static_cast<std::uint8_t>(found);
    if (deciders) deciders[address] = table_newest_ - (kTopRank - (found >> 8)) + 1;
  }
  table_rank_ = 0;
}

}  // namespace stf
