// The values the options of `stf` take beyond plain numbers and names: sizes, bytes,
// addresses, each read exactly or refused.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace CLI {
class Validator;
}

namespace stf {

/// A byte count: decimal, 0x hex, or with a K or M suffix (32K = 32768); at most 16M.
[[nodiscard]] std::optional<std::uint64_t> parse_size(std::string_view text);

/// A byte value in hex: one or two digits, 0x optional (FF, 0xff, 0).
[[nodiscard]] std::optional<std::uint8_t> parse_byte(std::string_view text);

/// An address as typed: decimal, 0x hex or 0b binary, below 2^32.
[[nodiscard]] std::optional<std::uint32_t> parse_address(std::string_view text);

/// A line number as typed: decimal digits, below 2^63 ("-5", "" and "7x" are not).
[[nodiscard]] std::optional<std::int64_t> parse_line_number(std::string_view text);

/// The check of an option or argument that names a file: an empty name is refused.
[[nodiscard]] const CLI::Validator& file_name();

/// The check of an option whose value must be given: an empty one is refused.
[[nodiscard]] const CLI::Validator& given();

}  // namespace stf
