// The sides of `stf diff` as they are read: an image file's bytes (which of them the file
// gives, from an offset) or a table's, with the row or line that decides each address
// and, for a table in the language, the names its fields give (and no more of the table,
// so that one side's table is let go before the other is read).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "recordio/descriptor.h"
#include "stf/diff_command.h"
#include "stf/failure.h"
#include "table/language_table.h"
#include "table/large_array.h"

namespace stf {

/// One side: its bytes, which of them the file gives, and, for a table, the line that
/// decides each address.
struct Side {
  std::string name;                    ///< as messages name it
  bool is_table = false;               ///< a table, not an image
  int address_lines = 0;               ///< N, for a table
  std::vector<std::uint8_t> bytes;     ///< per address
  std::vector<bool> present;           ///< empty: every address is given
  AddressArray<std::int32_t> deciders;  ///< a table's, per address
  std::vector<std::string> warnings;   ///< of a lenient reading
  std::uint32_t offset = 0;            ///< of an image: its address compared as 0
  std::size_t first_given = 0;         ///< of an image placed at a CPU's address, given no offset
  /// A table in the language: its fields, layout and files' names (not its rows).
  std::shared_ptr<const LanguageTable> language;
  /// Its rows' places, by row.
  std::vector<Place> row_places;
  /// Per byte of such a table, the lowest data line of the slice it holds, to name the
  /// fields that differ.
  std::vector<std::int8_t> slice_low;
  /// Whether the file gives the address.
  [[nodiscard]] bool given(std::size_t address) const {
    return present.empty() || present[address];
  }
  /// The lowest data line of the address's slice, or -1.
  [[nodiscard]] int slice_at(std::size_t address) const {
    return slice_low.empty() ? -1 : slice_low[address];
  }
};

/// The out fields with lines among `bits` of the slice from data line `low` up.
[[nodiscard]] std::string fields_in(const LanguageTable& language, int low, std::uint8_t bits);

/// Reads a side, from its own offset, else the images' one, when it is an image; a table
/// given an offset of its own is refused. `input_copy` keeps standard input's copy open
/// while the side is read.
[[nodiscard]] Done read_side(std::string path, std::optional<SideFormat> named,
                             std::optional<std::uint32_t> own_offset, const char* option,
                             const DiffOptions& options, Side& side, Descriptor& input_copy);

/// An image shorter than the table it is compared with leaves the table's last addresses
/// out; with --holes=fill it holds the fill value there.
void reach(Side& image, std::size_t size, const DiffOptions& options);

/// " (line L)", " (default)" or "" for an image: what decides the address of a side.
[[nodiscard]] std::string decided_by(const Side& side, std::size_t address);

}  // namespace stf
