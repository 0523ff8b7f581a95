// How decompile writes conditions and words of a table in the language by the fields of
// its declarations: the values an in field may hold as the shortest of a number, a
// pattern, a range or a set of them, a one-line field by its name, a line in no field as
// A<k>=0|1; a word as the values of its out fields, an active-low one by its logical value.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "table/language_cover.h"
#include "table/language_table.h"

namespace stf {

/// What a part of the address is.
enum class DimensionKind {
  kField,  ///< an in field
  kLine,   ///< an address line in no field
};

/// A part of the address a condition may test: an in field, or a line in none.
struct Dimension {
  std::string name;                            ///< the field's name, or A<k>
  int low = 0;                                 ///< its lowest address line
  int width = 1;                               ///< its lines
  DimensionKind kind = DimensionKind::kField;  ///< which it is
};

/// The parts of the address of `table`: its in fields as declared, then the lines below N
/// in no field, the highest first.
[[nodiscard]] std::vector<Dimension> address_dimensions(const LanguageTable& table);

/// The condition that `part` holds one of the values of `values` (patterns over its own
/// bits, bit 0 its lowest line): "state=3", "value=0b1X0X", "digit=10..15",
/// "mode={1, 4..7}", "timer", "!walk", "A3=1"; empty when every value is among them.
[[nodiscard]] std::string values_text(const Dimension& part, const std::vector<Cube>& values);

/// The assignments of the word `word` by the out fields of `table`, in the order declared:
/// "next=2 main_green", fields at 0 left out; a word of nothing but 0 as its first field's
/// 0 ("next=0"), empty only without out fields. Fields up to four lines wide are written
/// in decimal, wider ones in hex.
[[nodiscard]] std::string assignments_text(const LanguageTable& table, std::uint32_t word);

/// The data lines of `table`'s out fields, as a mask (bit k for D<k>).
[[nodiscard]] std::uint32_t data_lines_in_fields(const LanguageTable& table);

}  // namespace stf
