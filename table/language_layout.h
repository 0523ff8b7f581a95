// Words wider than a byte: the `layout` line of a table in the language, read and then
// checked against the whole table (the slices cover the word once, the lane lines are in
// no field), and the byte images a layout makes of the words — one per chip, one whose
// lane lines choose the slice, or one of every word's bytes in turn.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "table/language_lexer.h"
#include "table/language_table.h"
#include "table/large_array.h"

namespace stf {

/// Reads the `layout` line whose tokens are `tokens` (the keyword first), line `line` of
/// source `source`, into table.layout; its problems go into the table's diagnostics.
void read_layout(LanguageTable& table, const std::vector<Token>& tokens, int source,
                 std::int64_t line);

/// Checks the layout against the table once every line is read, and counts the lane
/// lines in N: a word wider than a byte needs a layout, whose slices cover it once.
void check_layout(LanguageTable& table);

/// One byte image of a table's words.
struct ByteImage {
  std::string name;                 ///< the chip's name; empty for the table's one image
  AddressArray<std::uint8_t> bytes;  ///< its bytes, from address 0
};

/// The bytes per address of the table's images: 1, or W/8 for a words layout.
[[nodiscard]] int bytes_per_address(const LanguageTable& table);

/// The images the table's layout makes of `words` (a word per address): one per chip in
/// the order written, else one.
[[nodiscard]] std::vector<ByteImage> layout_images(const LanguageTable& table,
                                                   std::span<const std::uint32_t> words);

/// For a lanes layout, the slice that address `address` holds (0 the first written).
[[nodiscard]] int lane_of(const Layout& layout, std::uint32_t address);

/// The byte a slice holds of a word.
[[nodiscard]] inline std::uint8_t slice_byte(const Slice& slice, std::uint32_t word) {
  return static_cast<std::uint8_t>(word >> slice.low);
}

/// A slice's lines as written: "D15-D8".
[[nodiscard]] std::string slice_lines(const Slice& slice);

}  // namespace stf
