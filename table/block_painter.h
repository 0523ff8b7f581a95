// Deciding rows past the reach of the 3^N pattern table: up to 20 address lines, where
// the image is a million addresses and the patterns of a table are counted in millions.
// Patterns are painted newest first over marks of the decided addresses kept in four
// levels of 64-bit words: a bit per address, per word of those a bit that tells it is
// full, per 64 such words a bit again, and so on up. A pattern passes every full block
// by at the highest level it can, and writes its number only where no newer pattern has.
// The patterns of one number that follow each other as runs of addresses (a range's
// aligned blocks) are painted as one run, and a box (a product of ranges) is painted
// whole, its indices at each level worked out from its bounds. Memory is the deciders, a
// bit per address, and a bounded batch of patterns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <span>
#include <vector>

#include "table/language_cover.h"
#include "table/large_array.h"

namespace stf {

/// Address lines the painter takes at most.
inline constexpr int kMaxPaintedLines = 20;

/// Patterns (or runs) the painter holds at most before it paints them over the older
/// ones. As many as that at every size: newest first, a batch stops once every address is
/// decided, so that a table's older rows are passed over unread (batches of half the
/// addresses painted many of them again), and its memory grows with the patterns held.
inline constexpr std::size_t kPaintBatch = std::size_t{1} << 19;

/// Words a painter's boxes may find decided where they would paint before its boxes go as
/// their patterns: a few times the words of 20 lines, and 64 more for each box painted
/// whole (the boxes of a table of ranges find about 10 each; boxes that leave every word
/// open, thousands).
inline constexpr std::uint64_t kBoxIdleWords = std::uint64_t{1} << 16, kBoxIdleShare = 64;

/// Finds, per address, the number of the last pattern that matches it.
class BlockPainter {
 public:
  /// A painter over `address_lines` (1 to 20) lines, every address undecided (-1), that
  /// paints `batch` patterns at a time, with room for `expected` of them (up to a first
  /// chunk's) made at once.
  /// Once boxes have found `idle_words` words, and `idle_share` more per box painted whole,
  /// decided where they would paint them (open words, walked again by each box that
  /// reaches them), boxes are painted as their patterns, which are remembered each.
  explicit BlockPainter(int address_lines, std::size_t batch, std::size_t expected = 1024,
                        std::uint64_t idle_words = kBoxIdleWords,
                        std::uint64_t idle_share = kBoxIdleShare);

  /// Takes the next pattern, which decides its addresses as `number` (numbers need not
  /// grow or differ; -1 gives the addresses back to no pattern).
  void add(const Cube& cube, std::int32_t number);

  /// Takes the next patterns, all of them deciding as `number`.
  void add(std::span<const Cube> cubes, std::int32_t number);

  /// Takes the addresses from `from` up to `to` (not included) as the next pattern.
  void add_run(std::uint32_t from, std::uint32_t to, std::int32_t number);

  /// Takes the addresses of the box of `fixed` and `ranges` (at most 20 of them) as the
  /// next pattern.
  void add_box(const Cube& fixed, std::span<const BoxRange> ranges, std::int32_t number);

  /// Per address, the number of the last pattern that matches it, or -1.
  [[nodiscard]] AddressArray<std::int32_t> finish();

 private:
  // A pattern (care, ones) or, with kRun in `first`, the run of addresses from `first`
  // up to `second` (not included), or, with kBox, a box: its fixed lines' care in the
  // low bits of `first` and their ones in `second`, its count of ranges from bit
  // kBoxCount of `first` (the ranges themselves the last ones of box_ranges_ not taken
  // by a newer box); and the number it decides as.
  struct Entry {
    std::uint32_t first;
    std::uint32_t second;
    std::int32_t number;
  };
  static constexpr std::uint32_t kRun = std::uint32_t{1} << 31, kBox = std::uint32_t{1} << 30;
  static constexpr int kBoxCount = 24;

  std::uint32_t all_;  // every address line
  // The bits each level's index takes: the address within a word, the word within a
  // group, the group within a super, the super.
  int word_bits_, group_bits_, super_bits_, top_bits_;
  std::uint64_t word_all_, group_all_, super_all_, top_all_;  // a full unit of each level
  AddressArray<std::int32_t> deciders_;
  std::vector<std::uint64_t> marks_;        // per word, its decided addresses
  std::vector<std::uint64_t> full_words_;   // per group, its full words
  std::vector<std::uint64_t> full_groups_;  // per super, its full groups
  std::uint64_t full_supers_ = 0;           // the full supers
  std::size_t batch_size_;
  // The allocator of a chunk: in huge pages for a large one, else as usual.
  template <class T>
  struct ChunkAllocator {
    using value_type = T;
    bool huge = false;
    ChunkAllocator() = default;
    explicit ChunkAllocator(bool in_huge_pages) : huge(in_huge_pages) {}
    template <class U>
    ChunkAllocator(const ChunkAllocator<U>& other) noexcept : huge(other.huge) {}
    T* allocate(std::size_t n) {
      void* memory = huge ? take_huge_pages(n * sizeof(T)) : std::malloc(n * sizeof(T));
      if (!memory) throw std::bad_alloc();
      return static_cast<T*>(memory);
    }
    void deallocate(T* memory, std::size_t) noexcept { std::free(memory); }
    friend bool operator==(const ChunkAllocator& a, const ChunkAllocator& b) {
      return a.huge == b.huge;
    }
  };
  using Chunk = std::vector<Entry, ChunkAllocator<Entry>>;
  // The batch, in chunks that never move, each twice the one before or room for the
  // patterns still expected, in huge pages once that passes a quarter of a megabyte (a
  // fault per 4 KiB page then costs more than a huge page): a batch that grows copies
  // nothing and touches only the pages its patterns take.
  std::vector<Chunk> chunks_;
  std::size_t chunk_ = 0;  // the chunk the next pattern goes to (once the one before is full)
  std::size_t held_ = 0;   // patterns held in the batch
  // The ranges of the boxes held, in order, each in a word (packed_range): room for two
  // a pattern expected is made at the first box, untouched until it is used.
  std::vector<std::uint64_t> box_ranges_;
  std::size_t expected_;
  std::vector<std::uint64_t> remembered_;  // wide patterns painted lately, by their hash
  // A box painted lately: its entry's first and second, and where its ranges begin (an
  // entry's first is never 0, so 0 is a slot no box took).
  struct RememberedBox {
    std::uint32_t first = 0, ones = 0, at = 0;
  };
  std::vector<RememberedBox> remembered_boxes_;  // boxes painted lately, by their hash
  std::uint64_t idle_words_ = 0;  // words boxes reached and found decided where they paint
  std::uint64_t idle_bound_, idle_share_;  // past these boxes go as their patterns
  std::uint64_t whole_boxes_ = 0;  // boxes painted whole
  std::vector<BoxRange> box_range_list_;  // a box's ranges, cut into patterns
  std::vector<Cube> box_patterns_;        // and its patterns
  bool painted_ = false;   // a batch was painted: the marks are to be cleared
  std::int32_t number_ = 0;  // the present pattern's

  // Holds `entry`, which with `ranges` of its own counts as 1 + ranges patterns.
  void hold(const Entry& entry, std::size_t ranges = 0);
  // The chunk after the present one, which is full: made when there is none.
  Chunk& next_chunk();
  void paint_batch();
  // A pattern, unless it is a wide one painted lately.
  void paint_pattern(std::uint32_t care, std::uint32_t ones);
  void paint_cube(std::uint32_t care, std::uint32_t ones);
  // Whether `box` (its ranges from `at` in box_ranges_) is one painted lately, which
  // leaves it nothing to paint; else it is remembered.
  bool met_again(const Entry& box, std::size_t at);
  void paint_box(std::uint32_t care, std::uint32_t ones, std::span<const std::uint64_t> ranges);
  void paint_run(std::uint32_t from, std::uint32_t to);
  // The fresh addresses of word `word` (in group `group`) among `mask`, painted; whether
  // the word is full now.
  bool paint_word(std::size_t word, std::uint64_t mask);
};

}  // namespace stf
