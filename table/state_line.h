// Reading the lines of a state table: the parameter line (N and the default value) and
// each state table line, cut into a pattern and a value, with the kind and the column of
// whatever is wrong. Both programs read tables through this unit and nothing else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "recordio/status.h"
#include "recordio/text_file.h"
#include "table/pattern.h"

namespace stf {

/// Most address lines a table may use.
inline constexpr int kMaxAddressLines = 14;
/// Fewest address lines a table may use.
inline constexpr int kMinAddressLines = 4;
/// Columns of a title that the console compiler echoes.
inline constexpr std::size_t kTitleColumns = 65;
/// Column (1-based) where the default value starts on the parameter line.
inline constexpr int kDefaultColumn = 4;
/// File line number of the parameter line, after the two titles.
inline constexpr std::int64_t kParameterLine = 3;
/// File line number of the first state table line, the one numbered 0 among them.
inline constexpr std::int64_t kFirstStateLine = kParameterLine + 1;

/// The file line number of the state table line numbered `ordinal` (from 0).
[[nodiscard]] constexpr std::int64_t file_line_of(std::int64_t ordinal) {
  return ordinal + kFirstStateLine;
}
/// The number among the state table lines (from 0) of file line `file_line`.
[[nodiscard]] constexpr std::int64_t ordinal_of(std::int64_t file_line) {
  return file_line - kFirstStateLine;
}

/// What is wrong with a line, if anything.
enum class LineProblem {
  kNone,                    ///< the line is sound
  kMissing,                 ///< the file ends where the line should be
  kUnreadable,              ///< the file could not be read
  kAddressLinesNotNumber,   ///< columns 1-2 of the parameter line are not an integer
  kAddressLinesOutOfRange,  ///< N is outside 4 to 14
  kInvalidDefault,          ///< the default is not eight "0"/"1"
  kInvalidCondition,        ///< a condition column holds other than "0", "1", "X"
  kInvalidOutput,           ///< the output columns are not eight "0"/"1"
};

/// A line's verdict: the problem and the 1-based column it is found in (0: none).
struct LineCheck {
  LineProblem problem = LineProblem::kNone;  ///< what is wrong
  int column = 0;                            ///< where, counting the line's first column as 1
};

/// What the parameter line gives.
struct ParameterLine {
  std::int32_t address_line_count = 0;  ///< N
  std::uint8_t default_value = 0;       ///< the value of addresses no line matches
};

/// What one state table line gives, classified as it is cut so that applying it is cheap:
/// its pattern, N and its value.
struct StateLine : Pattern {
  int address_line_count = 0;  ///< N
  std::uint8_t output = 0;     ///< the value, when the line is sound
};

/// The most sound state table lines `bytes` can hold: N+9 columns each, and an LF after
/// each but the last. The largest number there is stays so (a size not known).
[[nodiscard]] constexpr std::uint64_t most_state_lines(std::uint64_t bytes, int address_line_count) {
  if (bytes == UINT64_MAX) return bytes;
  return (bytes + 1) / (static_cast<std::uint64_t>(address_line_count) + 10);
}

/// Cuts the parameter line: N from columns 1-2, the default from columns 4-11.
[[nodiscard]] LineCheck cut_parameter_line(std::string_view record, ParameterLine& parameters);

/// Cuts a state table line: conditions in columns 1 to N, the value from column N+2.
/// Conditions are judged before the value.
[[nodiscard]] LineCheck cut_state_line(std::string_view record, int address_line_count,
                                       StateLine& line);

/// A state table line read from a file: its verdict and its text (valid until the next read).
struct StateLineRead {
  LineCheck check;          ///< kMissing at the end of the file
  std::string_view record;  ///< the line's bytes up to its first CR or LF
};

/// Whether read_state_line first tries to cut the line in place (cut_exact_lines).
enum class Shortcut {
  kTry,   ///< the line may be whole and well formed
  kSkip,  ///< cut_exact_lines has just turned this line away: the general road at once
};

/// Reads and cuts the next state table line.
[[nodiscard]] StateLineRead read_state_line(TextFile& input, int address_line_count,
                                            StateLine& line, Shortcut shortcut = Shortcut::kTry);

namespace state_line_detail {

/// Which ways cut_exact_run may take through a run.
enum class Road {
  kFastest,  ///< the wide road where the processor has it, else the per-line one
  kPerLine,  ///< the per-line road alone (SSE2, or words where there is none)
};

/// cut_exact_lines past its first look: the run itself.
[[nodiscard]] std::size_t cut_exact_run(TextFile& input, int address_line_count,
                                        std::uint64_t* packed, std::size_t room,
                                        Road road = Road::kFastest);

/// cut_exact_run, but the lines are only checked and counted, not cut.
[[nodiscard]] std::size_t count_exact_run(TextFile& input, int address_line_count, std::size_t room,
                                          Road road = Road::kFastest);

}  // namespace state_line_detail

/// Cuts the sound lines of exactly N+9 columns that wait one after another in the read
/// buffer, at most `room`, into `packed`, up to the first other line or the buffer's edge;
/// returns how many. Each is what read_state_line would give: runs of well-formed lines,
/// most of any large table, skip the per-line road.
[[nodiscard]] inline std::size_t cut_exact_lines(TextFile& input, int address_line_count,
                                                 std::uint64_t* packed, std::size_t room) {
  // A run starts only at a line that ends right after its N+9 columns; any other line (a
  // comment, most often) is turned away here, at the cost of a byte's look.
  const std::string_view ahead = buffered(input);
  const std::size_t width = static_cast<std::size_t>(address_line_count) + 9;
  if (room == 0 || ahead.size() < width + 2 || (ahead[width] != '\n' && ahead[width] != '\r'))
    return 0;
  return state_line_detail::cut_exact_run(input, address_line_count, packed, room);
}

/// As cut_exact_lines, but the lines are only checked and counted: for a reading that
/// reads them again later (lines_from_end).
[[nodiscard]] inline std::size_t count_exact_lines(TextFile& input, int address_line_count,
                                                   std::size_t room) {
  const std::string_view ahead = buffered(input);
  const std::size_t width = static_cast<std::size_t>(address_line_count) + 9;
  if (room == 0 || ahead.size() < width + 2 || (ahead[width] != '\n' && ahead[width] != '\r'))
    return 0;
  return state_line_detail::count_exact_run(input, address_line_count, room);
}

/// The value of eight "0"/"1" characters, first most significant; false if any other.
[[nodiscard]] bool binary_value(std::string_view eight, std::uint8_t& value);

}  // namespace stf
