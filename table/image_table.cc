// How lines reach the entries. The last matching line decides an address, so lines are
// gathered in a bounded batch and applied newest first (newest_first), which stops as
// soon as every address is decided: a catch-all line, a full listing or a few thousand
// random lines end it early. A batch that fills is applied, and the next one over it.
// Where the lines can be read again from their file, they are only counted here, and
// lines_from_end applies them.
#include "table/image_table.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "table/large_array.h"
#include "table/lines_from_end.h"
#include "table/newest_first.h"

namespace stf {
namespace {

// Applies one batch of lines, in file order, on top of the entries; `first` is the number
// of lines[0].
[[gnu::noinline]] void apply_batch(ImageTable& image, const std::uint64_t* lines, std::size_t count,
                                   std::int64_t first) {
  NewestFirst walk(image);
  walk.take(lines, count, first);
  walk.finish();
}

// Memory for a batch of `lines`: a large one in huge pages where the system offers them
// (the kernel clears each on its first touch, so only what the table needs is cleared),
// a small one from the heap, a page fault per page; short of memory fewer lines, else
// the spare lines inside the table.
void allocate_batch(ImageTable& image, std::size_t lines) {
  std::size_t capacity = std::clamp(lines, image.spare.size(), kPendingLines);
  const std::size_t bytes = capacity * sizeof(std::uint64_t);
  // Past a few hundred pages one fault beats a fault apiece.
  void* memory = bytes >= kHugePageBytes / 4 ? take_huge_pages(bytes) : std::malloc(bytes);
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

// Batches from this many lines up are not kept where the lines can be read again.
constexpr std::size_t kCountedFrom = kPendingLines / 16;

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

// Makes a full batch twice as large, up to kPendingLines, on the heap: a table that said it
// would hold few lines and holds more keeps them in one batch. False when it cannot grow.
bool grow_batch(ImageTable& image) {
  // The spare lines grow too: memory short before may be there now, and a reader that
  // stopped counting lines goes on with a batch.
  if (image.pending_capacity >= kPendingLines) return false;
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
  image.store = LineStore::kBatch;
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
  if (image.store == LineStore::kCounted) {
    ++image.lines_applied;
    return;
  }
  image.pending[image.pending_count++] = packed_line(line.care, line.ones, line.output);
  ++image.lines_applied;
  if (image.pending_count == image.pending_stop) at_stop(image);
}

std::size_t apply_exact_lines(ImageTable& image, TextFile& input) {
  if (image.store == LineStore::kCounted) {
    const std::size_t counted = count_exact_lines(input, image.address_line_count, SIZE_MAX);
    image.lines_applied += static_cast<std::int64_t>(counted);
    return counted;
  }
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

bool count_lines_only(ImageTable& image) {
  // A batch below a huge page's worth costs less than reading its lines again: a full
  // listing needs every line, and a small file is read again whole.
  if (image.watch || image.pending_count != 0 || image.pending_capacity < kCountedFrom)
    return false;
  image.store = LineStore::kCounted;
  image.batch.reset();  // untouched: given back before any page of it is made
  image.pending = image.spare.data();
  image.pending_capacity = image.spare.size();
  set_stop(image);
  return true;
}

bool resolve_from_file(ImageTable& image, int fd, std::uint64_t start, std::uint64_t end) {
  if (image.store == LineStore::kBatch) {
    resolve_image(image);
    return true;
  }
  return apply_lines_from_end(image, fd, start, end, image.lines_applied);
}

}  // namespace stf
