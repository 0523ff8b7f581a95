// The shortest table of one kind of pattern: those that fix the first k address bits of a
// fixed order and leave the rest X (blocks of 2^(N-k) addresses, halved bit by bit). For
// such patterns any two are nested or apart, and the shortest table follows from the
// blocks up: a block either takes one line over all of it, first among its lines, or
// none, and its halves are made over what it then holds. Tables of functions (a sine,
// any value that changes with the address in runs) come out short this way.
#pragma once

#include <cstdint>
#include <span>

#include "table/minimizer.h"

namespace stf {

/// Which address bit the blocks are halved by first.
enum class SplitOrder {
  kHighBitFirst,  ///< column 1 first: patterns like 0110XXXX
  kLowBitFirst,   ///< column N first: patterns like XXXX0110
};

/// The shortest table of `values` (2^n bytes; 4 <= n <= 14) whose patterns are blocks of
/// that order. Memory: 2^(n+10) bytes (16 MiB at N = 14); time follows 2^(n+9).
[[nodiscard]] MadeTable split_table(std::span<const std::uint8_t> values, int n, SplitOrder order);

}  // namespace stf
