#include "compiler/state_table.h"

#include <string>
#include <string_view>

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

bool is_condition(char c) { return c == 'X' || c == '1' || c == '0'; }

}  // namespace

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
  Fields fields{record};
  for (int i = address_line_count - 1; i >= 0; --i) char_field(fields, &line.conditions[i], 1);
  skip(fields, 1);
  char_field(fields, line.high.data(), 4);
  char_field(fields, line.low.data(), 4);
  for (int i = 0; i < address_line_count; ++i) {
    if (!is_condition(line.conditions[i])) {
      record_failure(state, FailureCode::kInvalidCondition);
      return;
    }
  }
}

}  // namespace stf
