// The matching rule read literally, the reference that the image method is checked and
// measured against: an address matches a line when every condition column is "X" or
// equals the address's bit, column 1 being the most significant.
#pragma once

#include <cstdint>
#include <string_view>

namespace stf {

/// Whether the line's first N columns match the address; missing columns read as blanks.
inline bool literal_match(std::string_view columns, int n, std::uint32_t address) {
  for (int c = 0; c < n; ++c) {
    const char condition = static_cast<std::size_t>(c) < columns.size() ? columns[c] : ' ';
    const char bit = (address >> (n - 1 - c)) & 1 ? '1' : '0';
    if (condition != 'X' && condition != bit) return false;
  }
  return true;
}

}  // namespace stf
