/*
 * Writes values as binary or hex text and reads digit text back, parse_digits taking each
 * character through digit_value.
 */
#include "table/bits.h"

#include <cstdio>
#include <limits>

namespace stf {

std::string bits_text(std::uint32_t value, int width) {
  std::string text;
  for (int bit = width - 1; bit >= 0; --bit) text += (value >> bit) & 1 ? '1' : '0';
  return text;
}

int digit_value(char c, int base) {
  // Above every base up to 36, so a character that no range below matches gives -1.
  int digit = 99;
  if (c >= '0' && c <= '9') digit = c - '0';
  if (c >= 'a' && c <= 'z') digit = c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') digit = c - 'A' + 10;
  return digit < base ? digit : -1;
}

std::optional<std::uint64_t> parse_digits(std::string_view text, int base) {
  if (text.empty()) return std::nullopt;
  const std::uint64_t radix = static_cast<std::uint64_t>(base);
  std::uint64_t value = 0;
  for (char c : text) {
    const int digit = digit_value(c, base);
    if (digit < 0) return std::nullopt;
    const std::uint64_t d = static_cast<std::uint64_t>(digit);
    // Tested before the multiplication, which could wrap: in base 16 with d = 15, value may be at
    // most 2^60 - 1.
    if (value > (std::numeric_limits<std::uint64_t>::max() - d) / radix) return std::nullopt;
    value = value * radix + d;
  }
  return value;
}

std::string hex_address(std::uint32_t address, int n) {
  char text[16];
  // The digit count rounds up: 10 lines take 3 digits, so 5 prints as 0x005.
  std::snprintf(text, sizeof text, "0x%0*X", (n + 3) / 4, address);
  return text;
}

}  // namespace stf
