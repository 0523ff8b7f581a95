// How stf writes numbers and names in its messages: values in hex, counts with their
// nouns, and names that cannot fake a line or garble a terminal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace stf {

/// A number as 0x and at least `digits` upper-case hex digits.
[[nodiscard]] std::string hex(std::uint64_t value, int digits);

/// The count and the noun that goes with it: "1 error", "3 errors".
[[nodiscard]] std::string counted(std::int64_t count, const char* one, const char* many);

/// The text with each control byte and each byte that is not part of UTF-8 written as
/// \xNN, so that a name shows on one line, as what it is.
[[nodiscard]] std::string escaped(std::string_view text);

/// The name a path is shown by: "<stdin>" for "-", else the path escaped.
[[nodiscard]] std::string shown_name(const std::string& path);

}  // namespace stf
