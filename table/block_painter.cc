// The marks are kept per level: a word's 64 bits are its addresses, a group's its 64
// words (a bit set when the word is full), a super's its 64 groups, and one word the
// supers. A pattern's six bits at each level give the 64-bit mask of the indices it
// allows there (two small tables), so that it is painted by walking only the blocks of
// each level that it allows and that are not full. A batch is painted newest first, so
// that the first pattern to reach an address is its decider; a later batch paints over
// the earlier ones the same way, with its own marks. A box is walked the same way, its
// indices at each level from its share there (box_level), the walk carrying per range
// whether it is still on its low bound and on its high one.
#include "table/block_painter.h"

#include <algorithm>
#include <array>
#include <bit>

#include "table/box_level.h"

namespace stf {
namespace {

// Per three bits of care and ones (care << 3 | ones), the indices 0 to 63 whose bits from
// `shift` up to shift + 2 agree with them.
constexpr std::array<std::uint64_t, 64> agreeing(int shift) {
  std::array<std::uint64_t, 64> masks{};
  for (unsigned care = 0; care < 8; ++care)
    for (unsigned ones = 0; ones < 8; ++ones)
      for (unsigned i = 0; i < 64; ++i)
        if ((((i >> shift) ^ ones) & care) == 0) masks[care << 3 | ones] |= std::uint64_t{1} << i;
  return masks;
}
constexpr std::array<std::uint64_t, 64> kLowThree = agreeing(0), kHighThree = agreeing(3);

// The indices a level's six bits of a pattern allow (care and ones shifted down to them).
inline std::uint64_t allowed(std::uint32_t care, std::uint32_t ones) {
  return kLowThree[(care & 7) << 3 | (ones & care & 7)] &
         kHighThree[(care >> 3 & 7) << 3 | ((ones & care) >> 3 & 7)];
}

// The indices `low` to `high`, both included (0 <= low <= high <= 63).
inline std::uint64_t indices(unsigned low, unsigned high) {
  return (~std::uint64_t{0} >> (63 - high)) & (~std::uint64_t{0} << low);
}

inline std::uint64_t level_all(int bits) {
  return bits == 6 ? ~std::uint64_t{0} : (std::uint64_t{1} << (1u << bits)) - 1;
}

// Patterns that leave this many lines above a word's X or more are looked up among those
// painted lately: one met again is decided already, and passing its words by one by one
// is what a wide pattern costs.
constexpr std::size_t kRemembered = std::size_t{1} << 12;

// The batch's first chunk holds at most this many patterns: a guess of many patterns
// makes no more room than a few pages until they come (the chunks after it double).
constexpr std::size_t kFirstChunk = std::size_t{1} << 13;

// A chunk of the batch this large comes in huge pages: past it, the faults of its 4 KiB
// pages cost more than the one of a huge page.
constexpr std::size_t kHugeChunkBytes = std::size_t{256} << 10;

// Whether `bits` has three bits set or more, without a count (a call where the processor
// has no instruction for it).
inline bool three_or_more(std::uint32_t bits) {
  bits &= bits - 1;
  bits &= bits - 1;
  return bits != 0;
}

}  // namespace

BlockPainter::BlockPainter(int address_lines, std::size_t batch, std::size_t expected,
                           std::uint64_t idle_words, std::uint64_t idle_share)
    : all_((std::uint32_t{1} << address_lines) - 1),
      word_bits_(std::min(address_lines, 6)),
      group_bits_(std::clamp(address_lines - 6, 0, 6)),
      super_bits_(std::clamp(address_lines - 12, 0, 6)),
      top_bits_(std::clamp(address_lines - 18, 0, 6)),
      word_all_(level_all(word_bits_)),
      group_all_(level_all(group_bits_)),
      super_all_(level_all(super_bits_)),
      top_all_(level_all(top_bits_)),
      deciders_(std::size_t{1} << address_lines, -1),
      marks_(std::size_t{1} << (address_lines - word_bits_)),
      full_words_(std::size_t{1} << (address_lines - word_bits_ - group_bits_)),
      full_groups_(std::size_t{1} << top_bits_),
      batch_size_(std::max<std::size_t>(batch, 1)),
      expected_(expected),
      idle_bound_(idle_words),
      idle_share_(idle_share) {
  chunks_.emplace_back().reserve(
      std::min({batch_size_, std::max<std::size_t>(expected, 1), kFirstChunk}));
}

inline void BlockPainter::hold(const Entry& entry, std::size_t ranges) {
  Chunk* chunk = &chunks_[chunk_];
  if (chunk->size() == chunk->capacity()) chunk = &next_chunk();
  chunk->push_back(entry);
  held_ += 1 + ranges;
  if (held_ >= batch_size_) paint_batch();
}

BlockPainter::Chunk& BlockPainter::next_chunk() {
  if (++chunk_ < chunks_.size()) return chunks_[chunk_];
  const std::size_t room = batch_size_ - held_;
  std::size_t wanted = std::min(
      room, std::max(std::max<std::size_t>(chunks_[chunk_ - 1].capacity(), 1) * 2,
                     expected_ > held_ ? expected_ - held_ : 0));
  const bool huge = wanted * sizeof(Entry) >= kHugeChunkBytes;
  if (huge)  // the whole of its pages
    wanted = std::min(room, (wanted * sizeof(Entry) + kHugePageBytes - 1) / kHugePageBytes *
                                kHugePageBytes / sizeof(Entry));
  chunks_.emplace_back(ChunkAllocator<Entry>(huge)).reserve(wanted);
  return chunks_[chunk_];
}

void BlockPainter::add(const Cube& cube, std::int32_t number) {
  add(std::span<const Cube>(&cube, 1), number);
}

void BlockPainter::add(std::span<const Cube> cubes, std::int32_t number) {
  for (const Cube& cube : cubes) {
    const std::uint32_t care = cube.care & all_, ones = cube.ones & care, free = all_ & ~care;
    if ((free & (free + 1)) == 0) {
      add_run(ones, ones + free + 1, number);
      continue;
    }
    hold({care, ones, number});
  }
}

void BlockPainter::add_run(std::uint32_t from, std::uint32_t to, std::int32_t number) {
  // The last pattern held is at the end of its chunk: a chunk is begun only for a pattern.
  if (held_ > 0) {
    Entry& last = chunks_[chunk_].back();
    if (last.number == number && (last.first & kRun) && last.second == from) {
      // A run that goes on where the last one of its number ends: one run.
      last.second = to;
      return;
    }
  }
  hold({from | kRun, to, number});
}

void BlockPainter::add_box(const Cube& fixed, std::span<const BoxRange> ranges,
                           std::int32_t number) {
  if (ranges.empty()) return add(fixed, number);
  if (ranges.size() > static_cast<std::size_t>(kMaxPaintedLines)) {
    // More than fields can be: as its patterns.
    std::vector<Cube> cubes;
    box_cover(fixed, ranges, cubes);
    return add(cubes, number);
  }
  const std::uint32_t care = fixed.care & all_;
  if (box_ranges_.capacity() == 0)
    box_ranges_.reserve(std::min(batch_size_, std::max<std::size_t>(expected_, 1) * 2));
  for (const BoxRange& range : ranges) box_ranges_.push_back(packed_range(range));
  hold({kBox | static_cast<std::uint32_t>(ranges.size()) << kBoxCount | care, fixed.ones & care,
        number},
       ranges.size());
}

AddressArray<std::int32_t> BlockPainter::finish() {
  paint_batch();
  return std::move(deciders_);
}

void BlockPainter::paint_batch() {
  if (held_ == 0) return;
  if (painted_) {  // the marks of the batch before; the first finds them as made
    std::fill(marks_.begin(), marks_.end(), 0);
    std::fill(full_words_.begin(), full_words_.end(), 0);
    std::fill(full_groups_.begin(), full_groups_.end(), 0);
    full_supers_ = 0;
  }
  painted_ = true;
  // Made at the first wide pattern: a table of narrow ones never clears it.
  std::fill(remembered_.begin(), remembered_.end(), ~std::uint64_t{0});
  std::fill(remembered_boxes_.begin(), remembered_boxes_.end(), RememberedBox{});
  std::size_t box_end = box_ranges_.size();  // the ranges of the boxes not yet met end here
  for (std::size_t c = chunk_ + 1, j = 0; full_supers_ != top_all_;) {
    if (j == 0) {
      if (c == 0) break;
      j = chunks_[--c].size();
      continue;
    }
    const Entry entry = chunks_[c][--j];
    number_ = entry.number;
    if (entry.first & kRun) {
      paint_run(entry.first & ~kRun, entry.second);
      continue;
    }
    if (entry.first & kBox) {
      const std::size_t count = entry.first >> kBoxCount & 31;
      box_end -= count;
      if (met_again(entry, box_end)) continue;
      const std::uint32_t care = entry.first & ((std::uint32_t{1} << kBoxCount) - 1);
      const std::span<const std::uint64_t> ranges =
          std::span<const std::uint64_t>(box_ranges_).subspan(box_end, count);
      if (idle_words_ < idle_bound_ + idle_share_ * whole_boxes_) {
        ++whole_boxes_;
        paint_box(care, entry.second, ranges);
        continue;
      }
      // Boxes that leave their words open: as their patterns, which are remembered each.
      box_patterns_.clear();
      box_range_list_.clear();
      for (const std::uint64_t range : ranges) box_range_list_.push_back(unpacked_range(range));
      box_cover({care, entry.second}, box_range_list_, box_patterns_);
      for (const Cube& cube : box_patterns_) paint_pattern(cube.care, cube.ones);
      continue;
    }
    paint_pattern(entry.first, entry.second);
  }
  // The chunks are kept for the next batch, whose pages are made already.
  for (auto& chunk : chunks_) chunk.clear();
  box_ranges_.clear();
  chunk_ = 0;
  held_ = 0;
}

void BlockPainter::paint_pattern(std::uint32_t care, std::uint32_t ones) {
  if (three_or_more(all_ & ~care & ~((std::uint32_t{1} << word_bits_) - 1))) {
    const std::uint64_t key = std::uint64_t{care} << 32 | ones;
    if (remembered_.empty()) remembered_.assign(kRemembered, ~std::uint64_t{0});
    std::uint64_t& slot = remembered_[(key * 0x9E3779B97F4A7C15u) >> 52];
    if (slot == key) return;
    slot = key;
  }
  paint_cube(care, ones);
}

bool BlockPainter::met_again(const Entry& box, std::size_t at) {
  const std::size_t count = box.first >> kBoxCount & 31;
  std::uint64_t key = (std::uint64_t{box.first} << 32 | box.second) * 0x9E3779B97F4A7C15u;
  for (std::size_t r = at; r < at + count; ++r) key = (key ^ box_ranges_[r]) * 0x9E3779B97F4A7C15u;
  if (remembered_boxes_.empty()) remembered_boxes_.resize(kRemembered);
  RememberedBox& slot = remembered_boxes_[key >> 52];
  if (slot.first == box.first && slot.ones == box.second &&
      std::equal(box_ranges_.begin() + static_cast<std::ptrdiff_t>(at),
                 box_ranges_.begin() + static_cast<std::ptrdiff_t>(at + count),
                 box_ranges_.begin() + static_cast<std::ptrdiff_t>(slot.at)))
    return true;
  slot = {box.first, box.second, static_cast<std::uint32_t>(at)};
  return false;
}

bool BlockPainter::paint_word(std::size_t word, std::uint64_t mask) {
  std::uint64_t fresh = mask & ~marks_[word];
  if (fresh == 0) return false;
  marks_[word] |= fresh;
  std::int32_t* const at = deciders_.data() + (word << word_bits_);
  if (fresh == ~std::uint64_t{0}) {
    std::fill_n(at, 64, number_);
    return true;
  }
  // A run of fresh addresses at a time.
  while (fresh != 0) {
    const int low = std::countr_zero(fresh);
    const int length = std::countr_one(fresh >> low);
    std::fill_n(at + low, length, number_);
    fresh &= ~(((std::uint64_t{2} << (length - 1)) - 1) << low);
  }
  return marks_[word] == word_all_;
}

void BlockPainter::paint_cube(std::uint32_t care, std::uint32_t ones) {
  const int group_shift = word_bits_, super_shift = group_shift + group_bits_,
            top_shift = super_shift + super_bits_;
  std::uint64_t supers = allowed(care >> top_shift, ones >> top_shift) & top_all_ & ~full_supers_;
  if (supers == 0) return;
  const std::uint64_t groups_allowed = allowed(care >> super_shift, ones >> super_shift) & super_all_,
                      words_allowed = allowed(care >> group_shift, ones >> group_shift) & group_all_,
                      addresses = allowed(care, ones) & word_all_;
  for (; supers != 0; supers &= supers - 1) {
    const std::size_t super = static_cast<std::size_t>(std::countr_zero(supers));
    for (std::uint64_t groups = groups_allowed & ~full_groups_[super]; groups != 0;
         groups &= groups - 1) {
      const int g = std::countr_zero(groups);
      const std::size_t group = super << super_bits_ | static_cast<std::size_t>(g);
      for (std::uint64_t words = words_allowed & ~full_words_[group]; words != 0;
           words &= words - 1) {
        const int w = std::countr_zero(words);
        const std::size_t word = group << group_bits_ | static_cast<std::size_t>(w);
        // Most words an older pattern reaches are decided where it would paint them.
        if ((addresses & ~marks_[word]) != 0 && paint_word(word, addresses))
          full_words_[group] |= std::uint64_t{1} << w;
      }
      if (full_words_[group] == group_all_) full_groups_[super] |= std::uint64_t{1} << g;
    }
    if (full_groups_[super] == super_all_) full_supers_ |= std::uint64_t{1} << super;
  }
}

void BlockPainter::paint_box(std::uint32_t care, std::uint32_t ones,
                             std::span<const std::uint64_t> ranges) {
  // The levels from the top: the supers, a super's groups, a group's words, a word's
  // addresses.
  const int group_shift = word_bits_, super_shift = group_shift + group_bits_,
            top_shift = super_shift + super_bits_;
  const int shifts[4] = {top_shift, super_shift, group_shift, 0},
            widths[4] = {top_bits_, super_bits_, group_bits_, word_bits_};
  // Each level's share is worked out when the walk first comes down to it: most boxes of
  // a large table end at a decided super or group.
  BoxLevel levels[4];
  const auto share = [&](int l) -> BoxLevel& {
    BoxLevel& level = levels[l];
    if (!level.ready)
      level.set_up(allowed(care >> shifts[l], ones >> shifts[l]) & level_all(widths[l]), ranges,
                   shifts[l], widths[l]);
    return level;
  };
  BoxLevel& tops = share(0);
  const std::uint32_t every = static_cast<std::uint32_t>((std::uint64_t{1} << ranges.size()) - 1);
  for (std::uint64_t supers = tops.allowed_by(every, every) & ~full_supers_; supers != 0;
       supers &= supers - 1) {
    const std::size_t super = static_cast<std::size_t>(std::countr_zero(supers));
    std::uint32_t low1 = every, high1 = every;
    tops.follow(super, low1, high1);
    BoxLevel& supers_level = share(1);
    for (std::uint64_t groups = supers_level.allowed_by(low1, high1) & ~full_groups_[super];
         groups != 0; groups &= groups - 1) {
      const int g = std::countr_zero(groups);
      std::uint32_t low2 = low1, high2 = high1;
      supers_level.follow(static_cast<std::uint64_t>(g), low2, high2);
      const std::size_t group = super << super_bits_ | static_cast<std::size_t>(g);
      BoxLevel& groups_level = share(2);
      for (std::uint64_t words = groups_level.allowed_by(low2, high2) & ~full_words_[group];
           words != 0; words &= words - 1) {
        const int w = std::countr_zero(words);
        std::uint32_t low3 = low2, high3 = high2;
        groups_level.follow(static_cast<std::uint64_t>(w), low3, high3);
        const std::uint64_t addresses = share(3).allowed_by(low3, high3);
        const std::size_t word = group << group_bits_ | static_cast<std::size_t>(w);
        if ((addresses & ~marks_[word]) == 0) {
          ++idle_words_;
        } else if (paint_word(word, addresses)) {
          full_words_[group] |= std::uint64_t{1} << w;
        }
      }
      if (full_words_[group] == group_all_) full_groups_[super] |= std::uint64_t{1} << g;
    }
    if (full_groups_[super] == super_all_) full_supers_ |= std::uint64_t{1} << super;
  }
}

void BlockPainter::paint_run(std::uint32_t from, std::uint32_t to) {
  const int group_shift = word_bits_, super_shift = group_shift + group_bits_,
            top_shift = super_shift + super_bits_;
  const std::uint32_t last = to - 1;
  // A word made full: its group's mark, and the group's super's where that fills too.
  const auto filled = [&](std::size_t word) {
    const std::size_t group = word >> group_bits_, super = group >> super_bits_;
    full_words_[group] |= std::uint64_t{1} << (word & ((std::size_t{1} << group_bits_) - 1));
    if (full_words_[group] != group_all_) return;
    full_groups_[super] |= std::uint64_t{1} << (group & ((std::size_t{1} << super_bits_) - 1));
    if (full_groups_[super] == super_all_) full_supers_ |= std::uint64_t{1} << super;
  };
  const std::uint32_t inside = (std::uint32_t{1} << word_bits_) - 1;
  if (from == last) {
    // One address, as a row of numbers alone is: its mark tells at once.
    const std::size_t word = from >> group_shift;
    const std::uint64_t bit = std::uint64_t{1} << (from & inside);
    if (marks_[word] & bit) return;
    marks_[word] |= bit;
    deciders_[from] = number_;
    if (marks_[word] == word_all_) filled(word);
    return;
  }
  if (from >> group_shift == last >> group_shift) {
    // Inside one word: straight to it.
    const std::size_t word = from >> group_shift;
    if (paint_word(word, indices(from & inside, last & inside))) filled(word);
    return;
  }
  if (from >> super_shift == last >> super_shift) {
    // Inside one group, as a range of the lowest lines is: most such runs of a large
    // table find their words decided.
    const std::size_t group = from >> super_shift, super = group >> super_bits_;
    const std::uint64_t g = std::uint64_t{1} << (group & ((std::size_t{1} << super_bits_) - 1));
    if ((full_groups_[super] & g) || ((full_supers_ >> super) & 1)) return;
    const std::uint32_t first_word = from >> group_shift, last_word = last >> group_shift,
                        in_group = (std::uint32_t{1} << group_bits_) - 1;
    for (std::uint64_t words = indices(first_word & in_group, last_word & in_group) &
                               ~full_words_[group];
         words != 0; words &= words - 1) {
      const std::uint32_t word =
          (first_word & ~in_group) | static_cast<std::uint32_t>(std::countr_zero(words));
      if (paint_word(word, indices(word == first_word ? from & inside : 0,
                                   word == last_word ? last & inside : inside)))
        full_words_[group] |= std::uint64_t{1} << (word & in_group);
    }
    if (full_words_[group] != group_all_) return;
    full_groups_[super] |= g;
    if (full_groups_[super] == super_all_) full_supers_ |= std::uint64_t{1} << super;
    return;
  }
  // Of the units of a level, those the run reaches inside unit `unit` of the level above.
  const auto reached = [](std::size_t unit, int bits, std::size_t first, std::size_t final) {
    const std::size_t base = unit << bits;
    return indices(static_cast<unsigned>(std::max(first, base) - base),
                   static_cast<unsigned>(std::min(final, base + (std::size_t{1} << bits) - 1) - base));
  };
  for (std::size_t super = from >> top_shift; super <= last >> top_shift; ++super) {
    if ((full_supers_ >> super) & 1) continue;
    for (std::uint64_t groups =
             reached(super, super_bits_, from >> super_shift, last >> super_shift) &
             ~full_groups_[super];
         groups != 0; groups &= groups - 1) {
      const int g = std::countr_zero(groups);
      const std::size_t group = super << super_bits_ | static_cast<std::size_t>(g);
      for (std::uint64_t words = reached(group, group_bits_, from >> group_shift,
                                         last >> group_shift) &
                                 ~full_words_[group];
           words != 0; words &= words - 1) {
        const int w = std::countr_zero(words);
        const std::size_t word = group << group_bits_ | static_cast<std::size_t>(w);
        if (paint_word(word, reached(word, word_bits_, from, last)))
          full_words_[group] |= std::uint64_t{1} << w;
      }
      if (full_words_[group] == group_all_) full_groups_[super] |= std::uint64_t{1} << g;
    }
    if (full_groups_[super] == super_all_) full_supers_ |= std::uint64_t{1} << super;
  }
}

}  // namespace stf
