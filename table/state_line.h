// Reading the lines of a state table: the parameter line (N and the default value) and
// each state table line, cut into a pattern and a value, with the kind and the column of
// whatever is wrong. Both programs read tables through this unit and nothing else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "recordio/status.h"
#include "recordio/text_file.h"
#include "table/line_columns.h"

namespace stf {

/// Most address lines a table may use.
inline constexpr int kMaxAddressLines = 14;
/// Fewest address lines a table may use.
inline constexpr int kMinAddressLines = 4;
/// Columns of a title that the console compiler echoes.
inline constexpr std::size_t kTitleColumns = 65;
/// Column (1-based) where the default value starts on the parameter line.
inline constexpr int kDefaultColumn = 4;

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

/// What one state table line gives, classified as it is cut so that applying it is cheap.
struct StateLine {
  int address_line_count = 0;  ///< N
  std::uint32_t care = 0;      ///< bit j set: column j+1 holds "0" or "1" (not "X")
  std::uint32_t ones = 0;      ///< bit j set: column j+1 holds "1"
  std::uint8_t output = 0;     ///< the value, when the line is sound
};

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

/// Reads and cuts the next state table line.
[[nodiscard]] StateLineRead read_state_line(TextFile& input, int address_line_count,
                                            StateLine& line);

namespace state_line_detail {

// Classifies columns that are all readable (16 from the start, 8 from N+1) into `line`;
// the problem when a condition is other than "X", "1" or "0", or the value is not binary.
inline LineProblem classify_line(const char* columns, std::size_t n, StateLine& line) {
  const ConditionMasks masks = classify_conditions(columns);
  const std::uint32_t used = (std::uint32_t{1} << n) - 1;
  line.address_line_count = static_cast<int>(n);
  line.care = ~masks.x & used;
  line.ones = masks.one & used;
  if ((masks.valid & used) != used) return LineProblem::kInvalidCondition;
  std::uint32_t output;
  if (!binary_byte(load_columns(columns + n + 1), output)) return LineProblem::kInvalidOutput;
  line.output = static_cast<std::uint8_t>(output);
  return LineProblem::kNone;
}

// A sound line of exactly N+9 columns at the start of `ahead` with its line end is cut in
// place without a search for its end: it is the record read_record would give. Returns
// the bytes it takes with its line end, or 0 for anything else (a short, long or faulty
// line, the buffer's edge), which takes the general road.
inline std::size_t exact_line(std::string_view ahead, std::size_t n, StateLine& line) {
  const std::size_t width = n + 9;
  if (ahead.size() < width + 2) return 0;
  const char* columns = ahead.data();
  const char end = columns[width];
  const std::size_t taken = end == '\n'                                 ? width + 1
                            : end == '\r' && columns[width + 1] == '\n' ? width + 2
                                                                        : 0;
  const char skipped = columns[n];
  if (taken == 0 || skipped == '\r' || skipped == '\n' ||
      classify_line(columns, n, line) != LineProblem::kNone)
    return 0;
  return taken;
}

}  // namespace state_line_detail

/// Takes the sound lines of exactly N+9 columns that wait one after another in the read
/// buffer, handing each to `take(const StateLine&)`, up to the first other line or the
/// buffer's edge; returns how many. Each is what read_state_line would give: runs of
/// well-formed lines, most of any large table, skip the per-line road.
template <typename Take>
[[nodiscard]] std::size_t take_exact_lines(TextFile& input, int address_line_count, Take&& take) {
  const std::size_t n = static_cast<std::size_t>(address_line_count);
  std::string_view ahead = buffered(input);
  std::size_t lines = 0;
  StateLine line;
  for (;;) {
    const std::size_t taken = state_line_detail::exact_line(ahead, n, line);
    if (taken == 0) break;
    take(static_cast<const StateLine&>(line));
    ahead.remove_prefix(taken);
    ++lines;
  }
  consume(input, static_cast<std::size_t>(ahead.data() - buffered(input).data()));
  return lines;
}

/// The value of eight "0"/"1" characters, first most significant; false if any other.
[[nodiscard]] bool binary_value(std::string_view eight, std::uint8_t& value);

}  // namespace stf
