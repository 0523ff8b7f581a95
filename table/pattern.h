// A state table line's conditions as one value: which columns it cares about and which
// of those hold "1". Whatever reads, compares, counts or writes conditions uses this
// form, and the image's batch keeps it packed with the line's value in one word.
#pragma once

#include <cstdint>
#include <string>

namespace stf {

/// A line's conditions over N columns; bit j of either mask stands for column j+1.
struct Pattern {
  std::uint32_t care = 0;  ///< bit j set: column j+1 holds "0" or "1" (not "X")
  std::uint32_t ones = 0;  ///< bit j set: column j+1 holds "1"

  /// Whether the pattern matches the address of N bits (column 1 its most significant).
  [[nodiscard]] bool matches(std::uint32_t address, int n) const;
  /// The pattern's number over {0, 1, X}^N (pattern_code).
  [[nodiscard]] std::uint32_t code(int n) const;
  /// The N columns as a table's author writes them: "0", "1" or "X" each, column 1 first.
  [[nodiscard]] std::string text(int n) const;

  /// Two patterns are equal when they name the same conditions.
  friend bool operator==(const Pattern&, const Pattern&) = default;
};

/// The pattern's number over {0, 1, X}^N, below 3^N: digit j is 0, 1, or 2 for X, for
/// column j+1. Two lines have the same conditions exactly when their numbers agree.
/// Columns past N count as "0". Taken as two masks, as the packed form gives them.
[[nodiscard]] std::uint32_t pattern_code(std::uint32_t care, std::uint32_t ones, int n);

/// A sound line packed in one word, care | ones << 16 | output << 32: the form the image's
/// batch holds a million of.
[[nodiscard]] inline std::uint64_t packed_line(std::uint32_t care, std::uint32_t ones,
                                               std::uint32_t output) {
  return std::uint64_t{care} | std::uint64_t{ones} << 16 | std::uint64_t{output} << 32;
}
/// The care mask of a packed line.
[[nodiscard]] inline std::uint32_t packed_care(std::uint64_t line) { return line & 0xFFFF; }
/// The ones mask of a packed line.
[[nodiscard]] inline std::uint32_t packed_ones(std::uint64_t line) { return (line >> 16) & 0xFFFF; }
/// The output byte of a packed line.
[[nodiscard]] inline std::uint8_t packed_output(std::uint64_t line) {
  return static_cast<std::uint8_t>(line >> 32);
}
/// The pattern of a packed line.
[[nodiscard]] inline Pattern packed_pattern(std::uint64_t line) {
  return {packed_care(line), packed_ones(line)};
}

}  // namespace stf
