// The image of a table in the language, made by the one image method (address_deciders):
// each row becomes the patterns of its conditions (ranges and sets as few patterns, a
// guarded row as the addresses where its guard holds, merged into patterns), applied in
// row order, then `unused` last; the method finds the deciding pattern per address, and
// each address's word (up to 32 lines) is its deciding row's assignments worked out at
// that address (or the default's). A layout then cuts the words into bytes
// (language_layout). Problems found on the way (a value that does not fit, a division by
// zero) go into the table's diagnostics.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "table/image_table.h"
#include "table/language_table.h"
#include "table/large_array.h"

namespace stf {

/// The words of a table in the language, a word per address, and who decides each.
struct WordImage {
  int address_lines = 0;                ///< N
  AddressArray<std::uint32_t> words;    ///< per address, its word (W lines)
  AddressArray<std::int32_t> deciders;  ///< per address, its row (in table.rows), or kDefaultDecider
};

/// Makes the image of a table without errors: N address lines, every address's word,
/// and per address the row that decides it (its number in table.rows) or kDefaultDecider.
/// False, with the problems added to table.diagnostics, when the table has errors.
[[nodiscard]] bool make_language_image(LanguageTable& table, WordImage& image);

/// The addresses where conditions of a sound table (a row's, or `unused`'s) hold, guard
/// included, marked by address, for telling what a row does.
[[nodiscard]] std::vector<bool> addresses_where(LanguageTable& table, const Conditions& conditions);

/// Whether conditions of a sound table hold at one address, guard included: what a row
/// does at one address, in memory that does not grow with N.
[[nodiscard]] bool holds_at(LanguageTable& table, const Conditions& conditions,
                            std::uint32_t address);

}  // namespace stf
