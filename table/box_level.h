// A box's share of one level of the block painter's marks (six lines of the address at
// most): the indices its fixed lines allow there and, for each range whose field reaches
// into those lines, where the field's digits sit in the index and the bounds' digits on
// them. A bound limits the indices only while the walk above holds that bound's own
// digits, so the painter carries per range whether it is still on its low bound and on
// its high one, and asks the level for the indices allowed so.
#pragma once

#include <cstdint>
#include <span>

#include "table/language_cover.h"

namespace stf {

/// A box's range in one word, as the painter's batch holds it: the bounds in 20 bits each,
/// then the field's lowest line and its width in 6 bits each.
[[nodiscard]] inline std::uint64_t packed_range(const BoxRange& range) {
  return std::uint64_t{range.from} | std::uint64_t{range.to} << 20 |
         std::uint64_t{range.low} << 40 | std::uint64_t{range.width} << 46;
}

/// The range packed_range packed.
[[nodiscard]] inline BoxRange unpacked_range(std::uint64_t packed) {
  constexpr std::uint64_t kBound = (std::uint64_t{1} << 20) - 1;
  return {static_cast<std::uint32_t>(packed & kBound),
          static_cast<std::uint32_t>(packed >> 20 & kBound),
          static_cast<std::uint8_t>(packed >> 40 & 63), static_cast<std::uint8_t>(packed >> 46 & 63)};
}

/// A box's share of one level of the marks.
struct BoxLevel {
  /// A range's lines inside the level.
  struct Portion {
    std::uint32_t range;     ///< the range's bit among the box's
    int offset;              ///< the lowest line's place in the index
    int period;              ///< log2 of the indices after which the allowed ones repeat
    std::uint32_t digits;    ///< a mask of as many bits as the lines
    std::uint32_t from, to;  ///< the bounds' digits on the lines
  };

  std::uint64_t fixed = 0;   ///< the indices the fixed lines allow
  Portion portions[6];       ///< the ranges reaching in (each holds a line at least)
  int count = 0;             ///< how many
  std::uint32_t ranges = 0;  ///< the bits of those ranges
  bool ready = false;        ///< worked out
  /// The indices allowed for the bounds held last asked, kept: neighbours ask the same.
  std::uint64_t key = ~std::uint64_t{0}, mask = 0;

  /// Works the share out: `fixed_indices` the fixed lines allow, of the packed `box_ranges`
  /// those that reach into the lines from `shift` up (`width` of them).
  void set_up(std::uint64_t fixed_indices, std::span<const std::uint64_t> box_ranges, int shift,
              int width);

  /// The indices allowed while the ranges of `low` are on their low bound and those of
  /// `high` on their high one.
  std::uint64_t allowed_by(std::uint32_t low, std::uint32_t high);

  /// Which of the ranges stay on their bounds at index `i`.
  void follow(std::uint64_t i, std::uint32_t& low, std::uint32_t& high) const {
    for (int k = 0; k < count; ++k) {
      const Portion& p = portions[k];
      const std::uint32_t at = static_cast<std::uint32_t>(i >> p.offset) & p.digits;
      if (at != p.from) low &= ~p.range;
      if (at != p.to) high &= ~p.range;
    }
  }
};

}  // namespace stf
