// Numbers for the repeat finder's marks: a sound line's conditions as one number below
// 3^N, worked out for a block of lines at once. Column j's digit is its care bit plus its
// ones bit (X 0, "0" 1, "1" 2), so the number is the care mask plus the ones mask, each
// read as base-3 digits: two looks into a table of seven columns per line, or, where the
// processor has AVX2 (asked at run time), eight lines at a time with no table in memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace stf {

/// Which way pattern_numbers goes.
enum class NumberingRoad {
  kFastest,  ///< the wide one where the processor has it
  kPlain,    ///< a line at a time, on any processor
};

/// The number of a sound packed line's conditions (packed_line), below 3^N for N columns;
/// lines of different conditions have different numbers, whatever their values.
[[nodiscard]] std::uint32_t pattern_number(std::uint64_t line);

/// pattern_number of each of `count` lines, into `numbers`.
void pattern_numbers(const std::uint64_t* lines, std::size_t count, std::uint32_t* numbers,
                     NumberingRoad road = NumberingRoad::kFastest);

}  // namespace stf
