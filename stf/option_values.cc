/*
 * Reads option text into numbers, returning nullopt for a value out of range instead of clamping
 * it. Most parsers strip a prefix or suffix, give the bare digits to parse_digits and then check
 * the range; parse_line_number accumulates its digits itself. The two validators follow the CLI11
 * convention that an empty string returned means the value is accepted.
 */
#include "stf/option_values.h"

#include <string>

#include <CLI/CLI.hpp>

#include "table/bits.h"

namespace stf {
namespace {

// The largest image padding makes: larger than any byte-wide memory chip.
constexpr std::uint64_t kLargestSize = std::uint64_t{16} << 20;

// At most sixteen digits, however many of them are leading zeros.
std::optional<std::uint64_t> sixteen_digits(std::string_view text, int base) {
  // Sixteen hex digits fill 64 bits exactly, so no accepted length can overflow.
  if (text.size() > 16) return std::nullopt;
  return parse_digits(text, base);
}

bool has_hex_prefix(std::string_view text) {
  // Something must follow the prefix, so a bare "0x" is never stripped to nothing.
  return text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

}  // namespace

std::optional<std::uint64_t> parse_size(std::string_view text) {
  std::uint64_t unit = 1;
  if (!text.empty() && (text.back() == 'K' || text.back() == 'k')) unit = 1024;
  if (!text.empty() && (text.back() == 'M' || text.back() == 'm')) unit = 1024 * 1024;
  // The suffix goes before the prefix is looked for, so the two combine: 0x20K is 32 * 1024 =
  // 32768.
  if (unit != 1) text.remove_suffix(1);
  const std::optional<std::uint64_t> count =
      has_hex_prefix(text) ? sixteen_digits(text.substr(2), 16) : sixteen_digits(text, 10);
  // Dividing the limit keeps the multiplication below from overflowing: with M the count may reach
  // 16, so 17M is refused.
  if (!count || *count > kLargestSize / unit) return std::nullopt;
  return *count * unit;
}

std::optional<std::uint8_t> parse_byte(std::string_view text) {
  if (has_hex_prefix(text)) text.remove_prefix(2);
  // Counted without the prefix; two hex digits reach 255 at most, so the cast below loses nothing.
  if (text.size() > 2) return std::nullopt;
  const std::optional<std::uint64_t> value = parse_digits(text, 16);
  if (!value) return std::nullopt;
  return static_cast<std::uint8_t>(*value);
}

std::optional<std::uint32_t> parse_address(std::string_view text) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) base = 16;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'b' || text[1] == 'B')) base = 2;
  if (base != 10) text.remove_prefix(2);
  // Any number of leading zeros; too many digits overflow, and are refused.
  const std::optional<std::uint64_t> value = parse_digits(text, base);
  if (!value || *value > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

std::optional<std::int64_t> parse_line_number(std::string_view text) {
  if (text.empty() || text.size() > 18) return std::nullopt;  // 18 digits stay below 2^63
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

const CLI::Validator& file_name() {
  // Static, because callers receive a reference that must outlive the call.
  static const CLI::Validator check(
      [](std::string& name) { return name.empty() ? "an empty name names no file" : ""; }, "", "");
  return check;
}

const CLI::Validator& given() {
  static const CLI::Validator check(
      [](std::string& value) { return value.empty() ? "an empty value says nothing" : ""; }, "",
      "");
  return check;
}

}  // namespace stf
