// How stf writes numbers in its messages: values as binary and hex, counts with their
// nouns.
#pragma once

#include <cstdint>
#include <string>

namespace stf {

/// A number as 0x and at least `digits` upper-case hex digits.
[[nodiscard]] std::string hex(std::uint64_t value, int digits);

/// The count and the noun that goes with it: "1 error", "3 errors".
[[nodiscard]] std::string counted(std::int64_t count, const char* one, const char* many);

}  // namespace stf
