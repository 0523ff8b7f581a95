// The memory image a table describes: every address starts at the default value, then
// each state table line in file order writes its value into every address it matches.
// Besides each address's value the image keeps the line that decided it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "table/state_line.h"

namespace stf {

/// Entries of the largest image (2^14 addresses).
inline constexpr std::int32_t kImageEntries = 1 << kMaxAddressLines;

/// The decider of an address that no line matches: it holds the default.
inline constexpr std::int64_t kDefaultDecider = -1;

/// Lines accepted but not yet written into the entries; applied in batches this large.
inline constexpr std::size_t kPendingLines = std::size_t{1} << 20;

/// Accepted lines the image is about to take, in file order, each packed as
/// care | ones << 16 | output << 32.
struct LineBatch {
  const std::uint64_t* lines = nullptr;  ///< the packed lines
  std::size_t count = 0;                 ///< how many
  std::int64_t first = 0;                ///< the 0-based number of lines[0] among all applied
};

/// Where the image holds the lines it has taken until they are applied.
enum class LineStore {
  kBatch,    ///< packed in the batch, applied when it fills and at resolve_image
  kCounted,  ///< nowhere: only counted, and read again from their file (resolve_from_file)
};

/// The image: a value and its deciding line per address, 0 to last_address in use.
struct ImageTable {
  std::array<std::uint8_t, kImageEntries> values{};  ///< indexed by address
  /// Per address, the 0-based number of the state table line that decides it, in the
  /// order the lines were applied, or kDefaultDecider; null unless tracked.
  std::unique_ptr<std::int64_t[]> deciders;
  std::int32_t last_address = 0;        ///< 2^N - 1
  int address_line_count = 0;           ///< N
  std::int64_t lines_applied = 0;       ///< lines given to apply_line since fill_default
  LineStore store = LineStore::kBatch;  ///< where the lines taken wait; fill_default resets it
  /// Accepted lines in file order, packed (care mask, ones mask, output byte), that the
  /// entries do not show yet; resolve_image applies them. Points into `batch`, or into
  /// `spare` when memory is short.
  std::uint64_t* pending = nullptr;
  std::size_t pending_capacity = 0;  ///< lines `pending` can hold
  std::size_t pending_count = 0;     ///< lines held in `pending`
  std::size_t pending_shown = 0;     ///< of those, the lines `watch` has been shown
  std::size_t pending_stop = 0;      ///< the count at which apply_line looks up next
  std::unique_ptr<std::uint64_t, void (*)(void*)> batch{nullptr, nullptr};  ///< owns the batch
  std::array<std::uint64_t, 64> spare{};  ///< the batch of last resort
  /// Shown the accepted lines a few thousand at a time while they are still in the cache,
  /// each once, in file order; empty for none. Set through watch_lines.
  std::function<void(const LineBatch&)> watch;

  ImageTable() = default;
  ImageTable(const ImageTable&) = delete;             ///< `pending` may point into itself
  ImageTable& operator=(const ImageTable&) = delete;  ///< `pending` may point into itself
};

/// Whether the image keeps, per address, the line that decides it.
enum class Deciders { kUntracked, kTracked };

/// Sizes the batch for a table that can hold no more than `most` lines, before
/// set_address_lines makes it: a small table touches no memory it does not need. More
/// lines than that are still taken: the batch grows, up to kPendingLines, then they go a
/// batch at a time.
void expect_lines(ImageTable& image, std::uint64_t most);

/// Sets N and last_address = 2^N - 1 once the parameter line has been accepted.
void set_address_lines(ImageTable& image, int address_line_count,
                       Deciders deciders = Deciders::kUntracked);

/// Gives every address from 0 to last_address the default value, decided by no line.
void fill_default(ImageTable& image, std::uint8_t default_value);

/// Takes a sound line as the next in file order; entries show it after resolve_image.
void apply_line(ImageTable& image, const StateLine& line);

/// Takes the run of well-formed lines waiting in the read buffer (cut_exact_lines) as
/// apply_line would take each in turn; returns how many.
[[nodiscard]] std::size_t apply_exact_lines(ImageTable& image, TextFile& input);

/// Has `watch` shown every accepted line from now on (empty: none), for a reader that
/// wants to look at each line once more without slowing the reading of it.
void watch_lines(ImageTable& image, std::function<void(const LineBatch&)> watch);

/// Applies every pending line to the entries; call after the last line.
void resolve_image(ImageTable& image);

/// Has the image only count the lines it takes from now on, for a reader that can read
/// them again from their file (resolve_from_file): no batch holds them. False, with
/// nothing changed, where the image must keep them: a watch is set, or lines are pending.
[[nodiscard]] bool count_lines_only(ImageTable& image);

/// Applies the lines taken: counted ones read again from bytes [start, end) of the
/// regular file `fd`, which hold them and nothing else (lines_from_end), newest first;
/// else as resolve_image. False when those bytes no longer hold the lines counted.
[[nodiscard]] bool resolve_from_file(ImageTable& image, int fd, std::uint64_t start,
                                     std::uint64_t end);

}  // namespace stf
