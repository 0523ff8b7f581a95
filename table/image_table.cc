// How lines reach the entries. The last matching line decides an address, so lines are
// gathered in a bounded batch and applied newest first: each address takes the value of
// the first line that reaches it and is then decided, and the walk stops as soon as
// every address is decided (a catch-all line, a full listing or a few thousand random
// lines end it early). A pattern met again is skipped, since its later copy already won.
// A line reaches its addresses by enumerating the subsets of its X positions. Should the
// walk reach 3^N addresses without finishing, the rest of the batch goes through a table
// of all 3^N patterns instead: each pattern keeps its latest line, and one pass per bit
// hands every X pattern's line down to its 0 and 1 children where it is later. Either way
// a batch costs at most O(N * 3^N) on top of reading it, and memory stays bounded.
#include "table/image_table.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include <sys/mman.h>

#include "table/bits.h"
#include "table/table_memory.h"

namespace stf {
namespace {

// Below this many X positions a line is cheaper to apply again than to look up.
constexpr int kDeduplicateFrom = 5;

// Pending lines are packed in column order: bit j of a mask stands for column j+1, so
// the whole walk runs over "column addresses", which are addresses with the N bits
// reversed, and only the final write into the entries turns them round.

// The entry index of every column address.
using EntryIndex = std::array<std::uint16_t, kImageEntries>;
void fill_entry_index(int n, EntryIndex& index) {
  // Each from the one of half its value: c is that one shifted up, its low bit set aside
  // to become the top one. Every batch makes the index, so it costs a few steps apiece.
  index[0] = 0;
  for (std::uint32_t c = 1; c < (1u << n); ++c)
    index[c] = static_cast<std::uint16_t>(index[c >> 1] >> 1 | (c & 1) << (n - 1));
}

// Column addresses not yet decided by a newer line of the batch.
struct Decided {
  std::array<std::uint64_t, kImageEntries / 64> words{};
  std::uint32_t open;

  explicit Decided(std::uint32_t size) : open(size) {}
  bool take(std::uint32_t address) {  // true the first time an address is reached
    std::uint64_t bit = std::uint64_t{1} << (address & 63);
    std::uint64_t& word = words[address >> 6];
    if (word & bit) return false;
    word |= bit;
    --open;
    return true;
  }
  bool has(std::uint32_t address) const { return (words[address >> 6] >> (address & 63)) & 1; }
};

// The lines lines[0, count) through the pattern table, into the addresses still open;
// `first` is the number of lines[0]. False, with nothing changed, when there is no memory
// for the table.
bool resolve_by_table(ImageTable& image, const std::uint64_t* lines, std::size_t count,
                      std::int64_t first, const Decided& decided, const EntryIndex& entry_index) {
  const int n = image.address_line_count;
  const std::uint32_t patterns = power_of_three(n);
  // Per pattern: 0 for none, else (position in the batch + 1) << 8 | output byte, so that
  // a larger number is a later line.
  const TableMemory table(patterns * sizeof(std::uint32_t));
  if (!table.data()) return false;
  std::uint32_t* latest = static_cast<std::uint32_t*>(table.data());
  for (std::size_t i = 0; i < count; ++i) {
    std::uint32_t code = pattern_code(packed_care(lines[i]), packed_ones(lines[i]), n);
    latest[code] = static_cast<std::uint32_t>(i + 1) << 8 | packed_output(lines[i]);
  }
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
  const std::uint32_t all = static_cast<std::uint32_t>(image.last_address);
  for (std::uint32_t c = 0; c <= all; ++c) {
    if (decided.has(c)) continue;
    std::uint32_t found = latest[pattern_code(all, c, n)];
    if (found == 0) continue;
    const std::uint16_t address = entry_index[c];
    image.values[address] = static_cast<std::uint8_t>(found);
    if (image.deciders) image.deciders[address] = first + (found >> 8) - 1;
  }
  return true;
}

// Applies one batch of lines, in file order, on top of the entries; `first` is the number
// of lines[0]. Short of memory it only gets slower: without the pattern marks every line
// is walked, without the table the walk goes on to the end.
[[gnu::noinline]] void apply_batch(ImageTable& image, const std::uint64_t* lines, std::size_t count,
                                   std::int64_t first) {
  const int n = image.address_line_count;
  const std::uint32_t all = static_cast<std::uint32_t>(image.last_address);
  // A step of the walk (a scattered bit test) costs about what a table entry's share of
  // the N passes does: past 3^N steps the table is the cheaper road.
  std::uint64_t table_cost = power_of_three(n);
  EntryIndex entry_index;
  fill_entry_index(n, entry_index);
  Decided decided(all + 1);
  // One bit per pattern code, made when first needed; calloc leaves untouched pages unmade.
  std::unique_ptr<std::uint64_t, decltype(&std::free)> seen(nullptr, &std::free);
  bool marks_possible = true;
  std::uint64_t work = 0;
  std::int64_t* const deciders = image.deciders.get();
  for (std::size_t j = count; j-- > 0 && decided.open > 0;) {
    const std::uint32_t care = packed_care(lines[j]);
    const std::uint32_t ones = packed_ones(lines[j]);
    const std::uint32_t free_bits = all & ~care;
    const int x_count = count_bits(free_bits);
    if (x_count >= kDeduplicateFrom && marks_possible) {
      if (!seen) {
        seen.reset(static_cast<std::uint64_t*>(
            std::calloc((power_of_three(n) + 63) / 64, sizeof(std::uint64_t))));
        marks_possible = seen != nullptr;
      }
      if (seen) {
        const std::uint32_t code = pattern_code(care, ones, n);
        std::uint64_t& word = seen.get()[code >> 6];
        const std::uint64_t bit = std::uint64_t{1} << (code & 63);
        if (word & bit) continue;
        word |= bit;
      }
    }
    work += std::uint64_t{1} << x_count;
    if (work > table_cost) {
      if (resolve_by_table(image, lines, j + 1, first, decided, entry_index)) return;
      table_cost = UINT64_MAX;
    }
    const std::uint8_t value = packed_output(lines[j]);
    const std::int64_t decider = first + static_cast<std::int64_t>(j);
    // Every subset of the X positions, the empty one last.
    std::uint32_t subset = free_bits;
    for (;;) {
      if (decided.take(ones | subset)) {
        const std::uint16_t address = entry_index[ones | subset];
        image.values[address] = value;
        if (deciders) deciders[address] = decider;
      }
      if (subset == 0) break;
      subset = (subset - 1) & free_bits;
    }
  }
}

// Memory for a batch of `lines`: a large one in huge pages where the system offers them
// (the kernel clears each on its first touch, so only what the table needs is cleared),
// a small one from the heap, a page fault per page; short of memory fewer lines, else
// the spare lines inside the table.
void allocate_batch(ImageTable& image, std::size_t lines) {
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  std::size_t capacity = std::clamp(lines, image.spare.size(), kPendingLines);
  const std::size_t bytes = capacity * sizeof(std::uint64_t);
  void* memory = nullptr;
  if (bytes >= kHugePage / 4) {  // past a few hundred pages one fault beats a fault apiece
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    memory = std::aligned_alloc(kHugePage, rounded);
#if defined(MADV_HUGEPAGE)
    if (memory) ::madvise(memory, rounded, MADV_HUGEPAGE);
#endif
  } else {
    memory = std::malloc(bytes);
  }
  if (!memory) {
    capacity = std::min(capacity, kPendingLines / 64);
    memory = std::malloc(capacity * sizeof(std::uint64_t));
  }
  if (memory) {
    image.batch = {static_cast<std::uint64_t*>(memory), &std::free};
    image.pending = image.batch.get();
    image.pending_capacity = capacity;
  } else {
    image.pending = image.spare.data();
    image.pending_capacity = image.spare.size();
  }
}

// Lines shown to a watch at a time: 16 KiB of them, still in the first-level cache.
constexpr std::size_t kWatchedLines = 2048;

void show_unseen(ImageTable& image) {
  if (!image.watch || image.pending_shown == image.pending_count) return;
  const std::int64_t first = image.lines_applied - static_cast<std::int64_t>(image.pending_count);
  const std::size_t from = image.pending_shown;
  image.watch(
      {image.pending + from, image.pending_count - from, first + static_cast<std::int64_t>(from)});
  image.pending_shown = image.pending_count;
}

void set_stop(ImageTable& image) {
  image.pending_stop = image.watch
                           ? std::min(image.pending_capacity, image.pending_count + kWatchedLines)
                           : image.pending_capacity;
}

// Makes a full batch of the heap twice as large, up to kPendingLines: a table that said it
// would hold few lines and holds more keeps them in one batch. False when it cannot grow.
bool grow_batch(ImageTable& image) {
  if (image.pending != image.batch.get() || image.pending_capacity >= kPendingLines) return false;
  const std::size_t capacity = std::min(2 * image.pending_capacity, kPendingLines);
  void* memory = std::malloc(capacity * sizeof(std::uint64_t));
  if (!memory) return false;
  std::copy_n(image.pending, image.pending_count, static_cast<std::uint64_t*>(memory));
  image.batch = {static_cast<std::uint64_t*>(memory), &std::free};
  image.pending = image.batch.get();
  image.pending_capacity = capacity;
  return true;
}

// A batch full, or lines to show.
[[gnu::noinline]] void at_stop(ImageTable& image) {
  if (image.pending_count == image.pending_capacity && !grow_batch(image))
    return resolve_image(image);
  show_unseen(image);
  set_stop(image);
}

}  // namespace

void expect_lines(ImageTable& image, std::uint64_t most) {
  if (image.pending) return;  // lines may be waiting in the batch already made
  allocate_batch(image, static_cast<std::size_t>(std::min<std::uint64_t>(most, kPendingLines)));
}

void set_address_lines(ImageTable& image, int address_line_count, Deciders deciders) {
  image.address_line_count = address_line_count;
  if (deciders == Deciders::kTracked && !image.deciders)
    image.deciders = std::make_unique_for_overwrite<std::int64_t[]>(kImageEntries);
  image.last_address = (std::int32_t{1} << address_line_count) - 1;
  if (!image.pending) allocate_batch(image, kPendingLines);
  image.pending_count = 0;
  image.pending_shown = 0;
  set_stop(image);
}

void fill_default(ImageTable& image, std::uint8_t default_value) {
  image.pending_count = 0;
  image.pending_shown = 0;
  set_stop(image);
  image.lines_applied = 0;
  const std::size_t used = static_cast<std::size_t>(image.last_address) + 1;
  std::fill_n(image.values.begin(), used, default_value);
  if (image.deciders) std::fill_n(image.deciders.get(), used, kDefaultDecider);
}

void watch_lines(ImageTable& image, std::function<void(const LineBatch&)> watch) {
  show_unseen(image);
  image.watch = std::move(watch);
  image.pending_shown = image.pending_count;
  set_stop(image);
}

void apply_line(ImageTable& image, const StateLine& line) {
  image.pending[image.pending_count++] = packed_line(line.care, line.ones, line.output);
  ++image.lines_applied;
  if (image.pending_count == image.pending_stop) at_stop(image);
}

std::size_t apply_exact_lines(ImageTable& image, TextFile& input) {
  std::size_t taken = 0;
  for (;;) {
    const std::size_t room = image.pending_stop - image.pending_count;
    const std::size_t cut =
        cut_exact_lines(input, image.address_line_count, image.pending + image.pending_count, room);
    image.pending_count += cut;
    image.lines_applied += static_cast<std::int64_t>(cut);
    taken += cut;
    if (cut < room) return taken;
    at_stop(image);
  }
}

[[gnu::noinline]] void resolve_image(ImageTable& image) {
  if (image.pending_count != 0) {
    show_unseen(image);
    const std::int64_t first = image.lines_applied - static_cast<std::int64_t>(image.pending_count);
    apply_batch(image, image.pending, image.pending_count, first);
  }
  image.pending_count = 0;
  image.pending_shown = 0;
  set_stop(image);
}

}  // namespace stf
