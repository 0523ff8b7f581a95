// Cutting fields out of one line read from a file, left to right by column: fixed-width
// character fields, skipped columns and integer fields with signs and radix forms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "recordio/status.h"

namespace stf {

/// A record and the column where the next field starts (0-based).
struct Fields {
  std::string_view record;  ///< the line being cut
  std::size_t column = 0;   ///< next column to read; never beyond the end of the record
};

/// Copies the next `width` columns into `out`; columns past the record's end read as blanks.
void char_field(Fields& fields, char* out, std::size_t width);

/// Moves past `columns` columns, stopping at the end of the record.
void skip(Fields& fields, std::size_t columns);

/// Reads an integer field of up to `width` columns into `value` (0 when blank).
[[nodiscard]] Status integer_field(Fields& fields, std::size_t width, std::int32_t& value);

}  // namespace stf
