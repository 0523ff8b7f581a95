// The command line of `stf`: its subcommands and options, parsed into what each command
// needs, and the numbers the options take.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace stf {

/// A byte count: decimal, 0x hex, or with a K or M suffix (32K = 32768).
[[nodiscard]] std::optional<std::uint64_t> parse_size(std::string_view text);

/// A byte value in hex: one or two digits, 0x optional (FF, 0xff, 0).
[[nodiscard]] std::optional<std::uint8_t> parse_byte(std::string_view text);

/// Parses the arguments and runs the command; returns the exit status.
[[nodiscard]] int run_command_line(int argc, char** argv);

}  // namespace stf
