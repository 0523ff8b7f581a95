// The memory image the run builds: every address starts at the default value, then each
// state table line in file order writes its value into every address it matches.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "compiler/run_state.h"
#include "compiler/state_table.h"

namespace stf {

/// Entries of the largest image (2^14 addresses).
inline constexpr std::int32_t kImageEntries = 1 << kMaxAddressLines;

/// Two upper-case hex digits, high digit first.
using HexPair = std::array<char, 2>;

/// Lines accepted but not yet written into the entries; applied in batches this large.
inline constexpr std::size_t kPendingLines = std::size_t{1} << 20;

/// Lines held when not even a small batch could be allocated.
inline constexpr std::size_t kSpareLines = 64;

/// The image: one pair of hex digits per address, 0 to last_address in use.
struct ImageTable {
  std::array<HexPair, kImageEntries> entries{};  ///< indexed by address
  std::int32_t last_address = 0;                 ///< 2^N - 1
  int address_line_count = 0;                    ///< N
  /// Accepted lines in file order, packed (care mask, ones mask, output byte), that the
  /// entries do not show yet; resolve_image applies them. Points into `batch`, or into
  /// `spare` when memory is short.
  std::uint64_t* pending = nullptr;
  std::size_t pending_capacity = 0;  ///< lines `pending` can hold
  std::size_t pending_count = 0;     ///< lines held in `pending`
  std::unique_ptr<std::uint64_t, void (*)(void*)> batch{nullptr, nullptr};  ///< owns the batch
  std::array<std::uint64_t, kSpareLines> spare{};  ///< the batch of last resort

  ImageTable() = default;
  ImageTable(const ImageTable&) = delete;             ///< `pending` may point into itself
  ImageTable& operator=(const ImageTable&) = delete;  ///< `pending` may point into itself
};

/// Sets N and last_address = 2^N - 1 once the parameter line has been accepted.
void set_address_lines(ImageTable& image, int address_line_count);

/// "1" when bit (position - 1) of the address is set, else "0".
[[nodiscard]] char address_bit_char(std::int32_t address, int position);

/// Gives every address from 0 to last_address the default pair.
void fill_default(ImageTable& image, HexPair default_pair);

/// Writes the line's output pair into every matching entry, or records failure 6.
void apply_state_line(ImageTable& image, RunState& state, const StateLine& line);

/// Applies every pending line to the entries; call after the last line, before entry().
void resolve_image(ImageTable& image);

/// The two hex digits held for an address (after resolve_image).
[[nodiscard]] HexPair entry(const ImageTable& image, std::int32_t address);

}  // namespace stf
