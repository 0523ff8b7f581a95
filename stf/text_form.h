// How stf writes numbers and puts its text out: values as binary and hex, and whole
// messages to a stream at once.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace stf {

/// A number as 0x and at least `digits` upper-case hex digits.
[[nodiscard]] std::string hex(std::uint64_t value, int digits);

/// The count and the noun that goes with it: "1 error", "3 errors".
[[nodiscard]] std::string counted(std::int64_t count, const char* one, const char* many);

/// Writes the text to the stream and flushes it.
void print(std::FILE* stream, const std::string& text);

}  // namespace stf
