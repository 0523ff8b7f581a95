#include "compiler/state_table.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "compiler/line_columns.h"
#include "recordio/fields.h"

namespace stf {
namespace {

std::string read_title(ConsoleState& console, TextFile& input) {
  std::string_view record;
  Status status = read_record(input, record);
  if (status != kOk)
    runtime_failure(console, status == kEndOfFile ? kEndOfInput : status, Statement::kRead,
                    input.name);
  Fields fields{record};
  std::string title(kTitleColumns, ' ');
  char_field(fields, title.data(), kTitleColumns);
  return title;
}

// Fills `line` from columns that are all readable (16 from the start, 8 from N+1);
// false when a condition is other than "X", "1" or "0".
inline bool classify_line(const char* columns, std::size_t n, StateLine& line) {
  const ConditionMasks masks = classify_conditions(columns);
  const std::uint32_t used = (std::uint32_t{1} << n) - 1;
  line.address_line_count = static_cast<int>(n);
  line.care = ~masks.x & used;
  line.ones = masks.one & used;
  line.groups = load_columns(columns + n + 1);
  return (masks.valid & used) == used;
}

// A valid line of exactly N+9 columns, waiting whole in the buffer with its line end, is
// cut in place without a search for its end: it is the record read_record would give.
// Anything else (a short, long or faulty line, the buffer's edge) takes the general road.
inline bool take_exact_line(TextFile& input, std::size_t n, StateLine& line) {
  const std::string_view ahead = buffered(input);
  const std::size_t width = n + 9;
  if (ahead.size() < width + 2) return false;
  const char* columns = ahead.data();
  const char end = columns[width];
  const std::size_t taken = end == '\n'                                 ? width + 1
                            : end == '\r' && columns[width + 1] == '\n' ? width + 2
                                                                        : 0;
  const char skipped = columns[n];
  std::uint32_t output;
  if (taken == 0 || skipped == '\r' || skipped == '\n' || !classify_line(columns, n, line) ||
      !binary_byte(line.groups, output))
    return false;
  consume(input, taken);
  return true;
}

// Any line through read_record and the field rules.
[[gnu::noinline]] void read_state_line_slowly(RunState& state, TextFile& input,
                                              int address_line_count, LinePosition position,
                                              StateLine& line) {
  std::string_view record;
  state.status = read_record(input, record);
  if (state.status == kEndOfFile && position == LinePosition::kLater) {
    state.end_of_input = true;
    return;
  }
  if (state.status != kOk) {
    record_failure(state, FailureCode::kCannotReadStateLine);
    return;
  }
  if (!cut_state_line(record, address_line_count, line))
    record_failure(state, FailureCode::kInvalidCondition);
}

}  // namespace

char condition(const StateLine& line, int i) {
  const int column_bit = line.address_line_count - i;
  if (!((line.care >> column_bit) & 1)) return 'X';
  return (line.ones >> column_bit) & 1 ? '1' : '0';
}

BinaryGroup high_group(const StateLine& line) {
  BinaryGroup group;
  for (int j = 0; j < 4; ++j) group[j] = static_cast<char>(line.groups >> (8 * j));
  return group;
}

BinaryGroup low_group(const StateLine& line) {
  BinaryGroup group;
  for (int j = 0; j < 4; ++j) group[j] = static_cast<char>(line.groups >> (8 * (j + 4)));
  return group;
}

bool cut_state_line(std::string_view record, int address_line_count, StateLine& line) {
  const std::size_t n = static_cast<std::size_t>(address_line_count);
  // The columns are read as words straight from the record where it is long enough;
  // a short record is first padded with blanks, as char_field pads it.
  const char* columns = record.data();
  char padded[24];
  if (record.size() < std::max<std::size_t>(16, n + 9)) {
    std::memset(padded, ' ', sizeof padded);
    std::memcpy(padded, record.data(), std::min(record.size(), sizeof padded));
    columns = padded;
  }
  return classify_line(columns, n, line);
}

char nibble_to_hex_digit(const BinaryGroup& group) {
  int value = 0;
  for (char c : group) {
    if (c != '0' && c != '1') return 'G';
    value = value * 2 + (c - '0');
  }
  return "0123456789ABCDEF"[value];
}

void read_title_lines(ConsoleState& console, TextFile& input) {
  std::string first = read_title(console, input);
  put_list_line(console);
  put_record(console, std::string(" Processing: ").append(first));
  std::string second = read_title(console, input);
  put_record(console, std::string(13, ' ').append(second));
}

void read_parameter_line(ConsoleState& console, RunState& state, TextFile& input,
                         ParameterLine& parameters) {
  std::string_view record;
  state.status = read_record(input, record);
  if (state.status == kOk) {
    Fields fields{record};
    state.status = integer_field(fields, 2, parameters.address_line_count);
    if (state.status == kOk) {
      skip(fields, 1);
      char_field(fields, parameters.default_high.data(), 4);
      char_field(fields, parameters.default_low.data(), 4);
    }
  }
  if (state.status != kOk) {
    record_failure(state, FailureCode::kCannotReadParameters);
    return;
  }
  if (parameters.address_line_count < kMinAddressLines ||
      parameters.address_line_count > kMaxAddressLines) {
    record_failure(state, FailureCode::kAddressLinesOutOfRange);
    return;
  }
  parameters.default_pair = {nibble_to_hex_digit(parameters.default_high),
                             nibble_to_hex_digit(parameters.default_low)};
  if (parameters.default_pair[0] == 'G' || parameters.default_pair[1] == 'G') {
    record_failure(state, FailureCode::kInvalidDefault);
    return;
  }
  std::string pair(parameters.default_pair.begin(), parameters.default_pair.end());
  put_record(console, std::string("0Default output = ").append(pair).append(" hex."));
  put_record(console, std::string("0")
                          .append(integer_text(parameters.address_line_count, 4))
                          .append(" address bits used."));
}

void read_state_line(RunState& state, TextFile& input, int address_line_count,
                     LinePosition position, StateLine& line) {
  if (take_exact_line(input, static_cast<std::size_t>(address_line_count), line)) {
    state.status = kOk;
    return;
  }
  read_state_line_slowly(state, input, address_line_count, position, line);
}

}  // namespace stf
