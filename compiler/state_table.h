// Reading the state table file: the two titles echoed on the console, the parameter
// line (N and the default value) and the state table lines, each checked as it is read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "compiler/run_state.h"
#include "recordio/console.h"
#include "recordio/text_file.h"

namespace stf {

/// Most address lines a table may use.
inline constexpr int kMaxAddressLines = 14;
/// Fewest address lines a table may use.
inline constexpr int kMinAddressLines = 4;
/// Columns of a title that are echoed.
inline constexpr std::size_t kTitleColumns = 65;

/// A binary group: four characters, "0" or "1" when valid, most significant first.
using BinaryGroup = std::array<char, 4>;

/// What the parameter line gives.
struct ParameterLine {
  std::int32_t address_line_count = 0;  ///< N
  BinaryGroup default_high{};           ///< high half of the default value
  BinaryGroup default_low{};            ///< low half of the default value
  std::array<char, 2> default_pair{};   ///< the default value as two hex digits
};

/// Columns of a state table line that are read: N conditions, a skipped one, 8 bits.
inline constexpr std::size_t kStateLineColumns = kMaxAddressLines + 9;

/// What one state table line gives, classified as it is cut so that applying it is cheap.
struct StateLine {
  int address_line_count = 0;  ///< N
  std::uint32_t care = 0;      ///< bit j set: column j+1 holds "0" or "1" (not "X")
  std::uint32_t ones = 0;      ///< bit j set: column j+1 holds "1"
  /// Columns N+2 to N+9, the high then the low output group, column N+2 in the lowest byte.
  std::uint64_t groups = 0;
};

/// Condition i (1 to N) of a line whose conditions passed the check: the character that
/// belongs to address bit i-1 (column N-i+1).
[[nodiscard]] char condition(const StateLine& line, int i);

/// The line's high output group, unconverted.
[[nodiscard]] BinaryGroup high_group(const StateLine& line);

/// The line's low output group, unconverted.
[[nodiscard]] BinaryGroup low_group(const StateLine& line);

/// Cuts a record into `line`; false when a condition is other than "X", "1" or "0".
[[nodiscard]] bool cut_state_line(std::string_view record, int address_line_count, StateLine& line);

/// Whether a state table line is the first of the file.
enum class LinePosition { kFirst, kLater };

/// One hex digit for four "0"/"1" characters, "G" for anything else.
[[nodiscard]] char nibble_to_hex_digit(const BinaryGroup& group);

/// Reads lines 1 and 2 and echoes them; a file that ends before ends the process.
void read_title_lines(ConsoleState& console, TextFile& input);

/// Reads line 3 into `parameters` and reports it, or records failure 2, 3 or 4.
void read_parameter_line(ConsoleState& console, RunState& state, TextFile& input,
                         ParameterLine& parameters);

/// Reads the next state table line into `line`: failure 5 or 10, or end of input.
void read_state_line(RunState& state, TextFile& input, int address_line_count,
                     LinePosition position, StateLine& line);

}  // namespace stf
